#include "receive_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "exit_codes.h"
#include "file_kinds.h"
#include "locale_clock.h"
#include "output_file.h"
#include "qt_serial_link.h"
#include "receive.h"
#include "snapshot_file.h"
#include "standard_conversions.h"

namespace {

// Where the k-th block of a --count run goes: FILE itself, then NAME-k.ext beside it.
std::string BlockPath(const std::string& file, int block) {
    return block == 1 ? file : StepFileBeside(file, block);
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

class TReceiveRun {
  public:
    TReceiveRun(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts);
    int Run();

  private:
    void ReceiveBlocks();
    bool AwaitNextBlock(std::optional<std::chrono::milliseconds> quiet);
    void StartBlock();
    TConversions BlockConversions();
    bool BlockEnded(const TReceiveOutcome& outcome);
    void Quiet();
    void Interrupted();
    void Finish(TExitCode code, const std::string& reason = "");

    const TCliOptions& options_;
    TConsoleView& view_;
    TCancelToken& cancel_;
    const std::string& file_;
    // Into one tape image: blocks after the first are received beside it, then added to it.
    const bool oneTape_;
    TLocaleClock clock_;
    TActivityLog log_;
    std::unique_ptr<TTransferState> state_ = std::make_unique<TTransferState>();
    TQtSerialLink link_;
    TTransferContext context_;
    TLineSettings settings_;
    int block_ = 0;
    TExitCode exitCode_ = kExitDone;
    std::string reason_;
    std::string conversionFailure_;
};

TReceiveRun::TReceiveRun(const TCliOptions& options, TConsoleView& view,
                         TInterruptWatch& interrupts)
    : options_(options),
      view_(view),
      cancel_(interrupts.Token()),
      file_(options.files[0]),
      oneTape_(IsTapeSaveFormat(SaveFormatOf(options.files[0]))),
      log_(view, clock_),
      context_{*state_, log_, link_, {}} {
    settings_.portName = options.port;
    settings_.baudRate = options.baud;
}

int TReceiveRun::Run() {
    for (int block = 1; block <= std::max(options_.count, 1); ++block) {
        CheckOutputPath(BlockPath(file_, block), options_.force);
    }
    // Opened before any file is made, so a port that fails leaves the folder as it was.
    link_.Open(settings_);
    try {
        ReceiveBlocks();
    } catch (const TCliFailure& failure) {
        AbortReceive(context_, failure.what());
        Finish(failure.Code(), failure.what());
    } catch (const std::exception& error) {
        AbortReceive(context_, error.what());
        Finish(dynamic_cast<const PortError*>(&error) ? kExitPort : kExitFailed, error.what());
    }
    link_.Close();
    if (exitCode_ != kExitDone) view_.ShowErrorWhenQuiet(reason_);
    return exitCode_;
}

// Bytes of the next block that come with the last of one are kept on the port for it
// instead of being dropped as surplus.
void TReceiveRun::ReceiveBlocks() {
    std::optional<std::chrono::milliseconds> quiet;
    if (options_.timeoutSeconds) {
        quiet = std::chrono::milliseconds(
            static_cast<long>(std::ceil(*options_.timeoutSeconds * 1000)));
    }
    do {
        StartBlock();
    } while (BlockEnded(ReceiveBlock(context_, static_cast<std::size_t>(settings_.bufferSize),
                                     cancel_, TAfterBlock::Keep, quiet)) &&
             AwaitNextBlock(quiet));
}

// The next block of a run is named and its file made only once its first byte comes, so a
// run that ends on a quiet line names no file it never made. False when the run ends here.
bool TReceiveRun::AwaitNextBlock(std::optional<std::chrono::milliseconds> quiet) {
    CheckOutputPath(BlockPath(file_, block_ + 1), options_.force);
    const auto start = std::chrono::steady_clock::now();
    while (!link_.AwaitInput(kReceiveWaitStep)) {
        if (cancel_.Cancelled()) {
            const std::string message = "Interrupted before a block arrived";
            log_.LogMessage(message, true);
            Finish(kExitInterrupted, message);
            return false;
        }
        if (quiet && std::chrono::steady_clock::now() - start >= *quiet) {
            const std::string message =
                "No block arrived within " + SecondsText(*options_.timeoutSeconds) + " s";
            log_.LogMessage(message, true);
            // Taking blocks until none comes: a quiet line after at least one block is the end.
            Finish(options_.count == 0 ? kExitDone : kExitFailed, message);
            return false;
        }
    }
    return true;
}

void TReceiveRun::StartBlock() {
    ++block_;
    const std::string path = BlockPath(file_, block_);
    context_.conversions = BlockConversions();
    conversionFailure_.clear();
    // A later block of one tape image is received into a step file that is gone once the
    // block is in the image, so the log names the image.
    const bool step = oneTape_ && block_ > 1;
    StartReceive(context_, settings_, path,
                 step ? file_ + " (block " + std::to_string(block_) + ")" : "");
}

TConversions TReceiveRun::BlockConversions() {
    TConversions conversions = StandardConversions();
    if (oneTape_ && block_ > 1) {
        conversions = AddingToTapeImage(file_, block_, options_.force);
    }
    // A failed conversion still leaves the main output as the window leaves it, but the
    // run has failed.
    const auto watch = [this](TConversions::Step step) -> TConversions::Step {
        if (!step) return step;
        return [this, step](const std::string& saved, TSaveFormat format) {
            try {
                step(saved, format);
            } catch (const std::exception& error) {
                conversionFailure_ = error.what();
                throw;
            }
        };
    };
    return {watch(conversions.basicText), watch(conversions.screen), watch(conversions.headerless),
            watch(conversions.tape), conversions.tapeTitle};
}

// A side file of a later block made beside its step file takes the name of the image and
// the block's number ("game.tap-2.BAS"), since the step file goes.

// True when the run goes on with the next block.
bool TReceiveRun::BlockEnded(const TReceiveOutcome& outcome) {
    switch (outcome.end) {
        case TReceiveEnd::Failed:
            Finish(kExitFailed, outcome.failure);
            return false;
        case TReceiveEnd::Quiet:
            Quiet();
            return false;
        case TReceiveEnd::Stopped:
            Interrupted();
            return false;
        case TReceiveEnd::Completed:
            break;
    }
    if (!conversionFailure_.empty()) {
        Finish(kExitFailed, conversionFailure_);
        return false;
    }
    if (options_.count != 0 && block_ >= options_.count) {
        Finish(kExitDone);
        return false;
    }
    return true;
}

void TReceiveRun::Quiet() {
    const int count = state_->byteCount;
    std::string message;
    if (count == 0) {
        message = "No block arrived within " + SecondsText(*options_.timeoutSeconds) + " s";
    } else if (count < TBlockHeader::kSize) {
        message = "The block stopped after " + std::to_string(count) + " of its " +
                  std::to_string(TBlockHeader::kSize) + " header bytes";
    } else {
        message = "The block stopped after " + std::to_string(count - TBlockHeader::kSize) +
                  " of " + std::to_string(state_->header.Length()) + " bytes";
    }
    AbortReceive(context_, message);
    Finish(kExitFailed, message);
}

void TReceiveRun::Interrupted() {
    std::string message = "Interrupted before a block arrived";
    if (state_->byteCount > 0) {
        message = "Interrupted: \"" + state_->fileName + "\" keeps the " +
                  std::to_string(state_->byteCount) + " bytes received";
        // Nothing turns a cut block into a tape image: the file holds the bytes as they came.
        if (IsTapeSaveFormat(SaveFormatOf(state_->fileName))) {
            message += ", as a raw block, not a tape image";
        }
    }
    AbortReceive(context_, message);
    Finish(kExitInterrupted, message);
}

void TReceiveRun::Finish(TExitCode code, const std::string& reason) {
    exitCode_ = code;
    reason_ = reason;
}

}  // namespace

int RunReceive(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts) {
    if (IsCartridgeImagePath(options.files[0])) {
        ThrowUsage(
            "a receive takes one block; a whole cartridge is read with 'dazov-cli "
            "cartridge --port PORT " +
            options.files[0] + "'");
    }
    TReceiveRun run(options, view, interrupts);
    return run.Run();
}
