#include "receive_command.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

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
    template <typename Step>
    void Guarded(Step&& step);
    void StartBlock();
    void StartDueBlock();
    TConversions BlockConversions();
    void OnBytes(qint64 count);
    void BlockEnded(const TReceiveStep& step);
    void OnQuiet();
    void OnInterrupt();
    void EndWaiting(const std::string& message);
    void Finish(TExitCode code, const std::string& reason = "");

    const TCliOptions& options_;
    TConsoleView& view_;
    const std::string& file_;
    // Into one tape image: blocks after the first are received beside it, then added to it.
    const bool oneTape_;
    TLocaleClock clock_;
    TActivityLog log_;
    std::unique_ptr<TTransferState> state_ = std::make_unique<TTransferState>();
    TQtSerialLink link_;
    TTransferContext context_;
    TLineSettings settings_;
    QEventLoop loop_;
    QTimer quietTimer_;
    int block_ = 0;
    // The next block of a run is named and its file made only once its first byte comes,
    // so a run that ends on a quiet line names no file it never made.
    bool nextBlockDue_ = false;
    bool finished_ = false;
    TExitCode exitCode_ = kExitDone;
    std::string reason_;
    std::string conversionFailure_;
};

TReceiveRun::TReceiveRun(const TCliOptions& options, TConsoleView& view,
                         TInterruptWatch& interrupts)
    : options_(options),
      view_(view),
      file_(options.files[0]),
      oneTape_(IsTapeSaveFormat(SaveFormatOf(options.files[0]))),
      log_(view, clock_),
      context_{*state_, log_, link_, {}} {
    settings_.portName = options.port;
    settings_.baudRate = options.baud;
    QObject::connect(&link_, &TQtSerialLink::BytesArrived, &loop_,
                     [this](qint64 count) { Guarded([&] { OnBytes(count); }); });
    QObject::connect(&link_, &TQtSerialLink::PortFailed, &loop_, [this](const QString& message) {
        EndWaiting(message.toStdString());
        Finish(kExitFailed, message.toStdString());
    });
    QObject::connect(&interrupts, &TInterruptWatch::Interrupted, &loop_, [this] { OnInterrupt(); });
    quietTimer_.setSingleShot(true);
    if (options.timeoutSeconds) {
        quietTimer_.setInterval(static_cast<int>(std::ceil(*options.timeoutSeconds * 1000)));
    }
    QObject::connect(&quietTimer_, &QTimer::timeout, &loop_, [this] { OnQuiet(); });
}

int TReceiveRun::Run() {
    for (int block = 1; block <= std::max(options_.count, 1); ++block) {
        CheckOutputPath(BlockPath(file_, block), options_.force);
    }
    // Opened before any file is made, so a port that fails leaves the folder as it was.
    link_.Open(settings_);
    StartBlock();
    if (!finished_) loop_.exec();
    quietTimer_.stop();
    link_.Close();
    if (exitCode_ != kExitDone) view_.ShowErrorWhenQuiet(reason_);
    return exitCode_;
}

// Slots run inside the event loop, which must not see an exception: one ends the run.
template <typename Step>
void TReceiveRun::Guarded(Step&& step) {
    try {
        step();
    } catch (const TCliFailure& failure) {
        AbortReceive(context_, failure.what());
        Finish(failure.Code(), failure.what());
    } catch (const std::exception& error) {
        AbortReceive(context_, error.what());
        Finish(dynamic_cast<const PortError*>(&error) ? kExitPort : kExitFailed, error.what());
    }
}

void TReceiveRun::StartDueBlock() {
    if (!nextBlockDue_) return;
    nextBlockDue_ = false;
    StartBlock();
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
    if (options_.timeoutSeconds) quietTimer_.start();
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

// Bytes of the next block that come in the same event are kept on the port for it
// instead of being dropped as surplus.
void TReceiveRun::OnBytes(qint64 count) {
    if (options_.timeoutSeconds) quietTimer_.start();
    auto left = static_cast<std::size_t>(std::max<qint64>(count, 0));
    while (left > 0 && !finished_) {
        StartDueBlock();
        if (!state_->receiving) break;
        const TReceiveStep step = PortRxChar(context_, left, TAfterBlock::Keep);
        left -= std::min(left, step.taken);
        if (step.end != TBlockEnd::Open) {
            BlockEnded(step);
        } else if (step.taken == 0) {
            break;
        }
    }
}

void TReceiveRun::BlockEnded(const TReceiveStep& step) {
    quietTimer_.stop();
    if (step.end == TBlockEnd::Failed) return Finish(kExitFailed, step.failure);
    if (!conversionFailure_.empty()) return Finish(kExitFailed, conversionFailure_);
    if (options_.count != 0 && block_ >= options_.count) return Finish(kExitDone);
    CheckOutputPath(BlockPath(file_, block_ + 1), options_.force);
    nextBlockDue_ = true;
    if (options_.timeoutSeconds) quietTimer_.start();
}

void TReceiveRun::OnQuiet() {
    const int count = nextBlockDue_ ? 0 : state_->byteCount;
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
    EndWaiting(message);
    // Taking blocks until none comes: a quiet line after at least one block is the end.
    const bool endOfRun = options_.count == 0 && nextBlockDue_;
    Finish(endOfRun ? kExitDone : kExitFailed, message);
}

void TReceiveRun::OnInterrupt() {
    std::string message = "Interrupted before a block arrived";
    if (!nextBlockDue_ && state_->byteCount > 0) {
        message = "Interrupted: \"" + state_->fileName + "\" keeps the " +
                  std::to_string(state_->byteCount) + " bytes received";
        // Nothing turns a cut block into a tape image: the file holds the bytes as they came.
        if (IsTapeSaveFormat(SaveFormatOf(state_->fileName))) {
            message += ", as a raw block, not a tape image";
        }
    }
    EndWaiting(message);
    Finish(kExitInterrupted, message);
}

// Ends the open receive with message, or, between the blocks of a run, just logs it.
void TReceiveRun::EndWaiting(const std::string& message) {
    if (nextBlockDue_) return log_.LogMessage(message, true);
    AbortReceive(context_, message);
}

void TReceiveRun::Finish(TExitCode code, const std::string& reason) {
    if (finished_) return;
    finished_ = true;
    exitCode_ = code;
    reason_ = reason;
    loop_.quit();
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
