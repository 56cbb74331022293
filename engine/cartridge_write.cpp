/*
 * Writes a cartridge image to a microdrive through the Spectrum. A writer program, patched with
 * the drive number, is sent as bootstrap blocks. The port is then reopened, and a byte writer
 * sends the exchange's opening bytes. It then answers each frame the writer sends with the bytes
 * the exchange computes for it. This goes on until the exchange is finished, the control stops, or
 * the line stays silent. The exchange's state decides how the write ended and fills the outcome,
 * which CartridgeWriteReport turns into log lines.
 */
#include "cartridge_write.h"

#include <array>

#include "block_send.h"
#include "byte_write.h"
#include "cartridge_catalogue.h"
#include "cartridge_transfer.h"
#include "cartridge_write_plan.h"
#include "code_bootstrap.h"
#include "errors.h"
#include "setup_port.h"
#include "spectrum/cartridge_writer.h"

namespace {

using TSteadyClock = std::chrono::steady_clock;
// How long one wait for the writer's bytes lasts: a stop is heard within it while the
// Spectrum works on the tape.
constexpr std::chrono::milliseconds kWaitStep{50};

std::vector<std::uint8_t> WriterFor(int drive) {
    namespace writer = spectrum::cartridge_writer;
    std::vector<std::uint8_t> code(writer::kCode.begin(), writer::kCode.end());
    // kDrive is an address in the writer, so subtracting kStart gives its index in the code bytes.
    code[writer::kDrive - writer::kStart] = static_cast<std::uint8_t>(drive);
    return code;
}

// Writes the bytes the writer waits for; false when the send stopped.
bool Answer(TByteWriter& writer, const std::vector<std::uint8_t>& bytes) {
    // Each answer starts a block without limit, since the writer may be working on the tape before
    // it takes the first byte. The per-byte timeout applies only once bytes have surely been
    // taken.
    writer.StartBlock(TBlockStart::WithoutLimit);
    for (const std::uint8_t byte : bytes) {
        // A byte not taken and a stop both end the exchange; the byte writer has already discarded
        // the unsent byte.
        if (writer.Write(byte) != TByteResult::Sent) return false;
    }
    return true;
}

// Talks with the writer until it has heard its last answer; false when stopped or silent.
bool Exchange(TTransferContext& context, TCartridgeWriteExchange& exchange, ISendControl& control,
              std::chrono::milliseconds silence) {
    TByteWriter writer(context.link, control);
    // The opening goes out before anything is read, so the writer has its first answer before it
    // sends a frame.
    if (!Answer(writer, exchange.Opening())) return false;
    TWriterLine line;
    std::array<std::uint8_t, 1024> buffer{};
    auto lastByte = TSteadyClock::now();
    while (!exchange.Finished()) {
        if (!control.KeepGoing()) return false;
        const std::size_t count = context.link.AwaitInput(kWaitStep)
                                      ? context.link.Read(buffer.data(), buffer.size())
                                      : 0;
        if (count == 0) {
            // Silence is timed from the last byte that came, so a long but talkative write never
            // trips it.
            if (TSteadyClock::now() - lastByte > silence) return false;
            continue;
        }
        lastByte = TSteadyClock::now();
        line.Feed(buffer.data(), count);
        // Each frame gets its whole answer before the next frame is handled. The progress counts
        // written and failed sectors together against sectorsToWrite.
        for (const TWriterFrame& frame : line.TakeFrames()) {
            if (!Answer(writer, exchange.Answer(frame))) return false;
            context.log.ProgressStep(
                static_cast<int>(exchange.sectorsWritten + exchange.failedSectors.size()));
        }
    }
    return true;
}

TCartridgeWriteEnd EndOf(const TCartridgeWriteExchange& exchange) {
    // Checked in this order, so a write-protected cartridge is reported as such even though
    // nothing was formatted. An image that does not fit is reported before any failed
    // verification.
    if (exchange.writeProtected) return TCartridgeWriteEnd::WriteProtected;
    if (exchange.formatted.empty()) return TCartridgeWriteEnd::NoCartridge;
    if (!exchange.unplaced.empty()) return TCartridgeWriteEnd::DoesNotFit;
    if (!exchange.failedSectors.empty()) return TCartridgeWriteEnd::Unverified;
    return TCartridgeWriteEnd::Written;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    // {"a", "b"} gives "a, b".
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

TCartridgeWriteOutcome WriteCartridge(TTransferContext& context, const TLineSettings& settings,
                                      int drive, const TCartridgeImage& image,
                                      ISendControl& control, std::chrono::milliseconds silence) {
    if (drive < kFirstDrive || drive > kLastDrive) {
        throw TransferError("There is no microdrive " + std::to_string(drive) +
                            ": drives are numbered 1 to 8");
    }
    const auto started = TSteadyClock::now();
    TCartridgeWriteOutcome outcome;
    // The name comes from the image's own catalogue, so it is known even when the writer never
    // loads.
    outcome.name = ReadCatalogue(image.sectors).name;
    namespace writer = spectrum::cartridge_writer;
    const TSendOutcome sent =
        SendBlocks(context, settings, "Cartridge writer for microdrive " + std::to_string(drive),
                   {}, BootstrapBlocks(writer::kStart, WriterFor(drive)), control);
    // The outcome keeps its NotLoaded end, with only the name filled in.
    if (sent.end != TSendEnd::Completed) return outcome;

    context.log.LogMessage("Writing the cartridge in microdrive " + std::to_string(drive), true);
    TCartridgeWriteExchange exchange(image, writer::kBatchSize);
    // The range is the used sectors to write, the same count the progress steps toward in
    // Exchange.
    context.log.SetProgressMaximum(static_cast<int>(exchange.sectorsToWrite));
    SetupPort(context.link, settings, context.log);
    bool finished = false;
    try {
        finished = Exchange(context, exchange, control, silence);
    } catch (...) {
        // The port is closed before the exception goes on; unlike a read, there is nothing to
        // keep.
        context.link.Close();
        throw;
    }
    context.link.Close();
    // An exchange that stopped or fell silent is Interrupted whatever it had reached; only a
    // finished one is judged by EndOf.
    outcome.end = finished ? EndOf(exchange) : TCartridgeWriteEnd::Interrupted;
    outcome.formattedSectors = exchange.formatted.size();
    outcome.sectorsToWrite = exchange.sectorsToWrite;
    outcome.sectorsWritten = exchange.sectorsWritten;
    outcome.failedSectors = exchange.failedSectors;
    outcome.unplaced = exchange.unplaced;
    outcome.seconds = std::chrono::duration<double>(TSteadyClock::now() - started).count();
    return outcome;
}

std::vector<std::string> CartridgeWriteReport(const TCartridgeWriteOutcome& outcome) {
    std::vector<std::string> lines;
    // NotLoaded reports nothing, and the three refusals end with a single line. Interrupted adds
    // its line and falls through to the summary that Written and Unverified share.
    switch (outcome.end) {
        case TCartridgeWriteEnd::NotLoaded:
            return lines;
        case TCartridgeWriteEnd::WriteProtected:
            lines.push_back("The cartridge is write-protected: nothing was written");
            return lines;
        case TCartridgeWriteEnd::NoCartridge:
            lines.push_back("No sector read back after the format: is a cartridge in the drive?");
            return lines;
        case TCartridgeWriteEnd::DoesNotFit:
            lines.push_back("The cartridge holds " + std::to_string(outcome.formattedSectors) +
                            " sectors, too few for the image: " + Joined(outcome.unplaced) +
                            " would not fit. The cartridge is left formatted");
            return lines;
        case TCartridgeWriteEnd::Interrupted:
            lines.push_back("The write stopped before the cartridge was written whole");
            break;
        case TCartridgeWriteEnd::Written:
        case TCartridgeWriteEnd::Unverified:
            break;
    }
    lines.push_back("Cartridge \"" + outcome.name +
                    "\": " + std::to_string(outcome.formattedSectors) + " sectors formatted, " +
                    std::to_string(outcome.sectorsWritten) + " of " +
                    std::to_string(outcome.sectorsToWrite) + " used sectors written and read back");
    // Only failed sectors are listed here; sectors that did not fit were already named in the
    // DoesNotFit case.
    if (!outcome.failedSectors.empty()) {
        std::vector<std::string> numbers;
        for (const int number : outcome.failedSectors) numbers.push_back(std::to_string(number));
        lines.push_back("Sectors " + Joined(numbers) +
                        " never read back the same after four writes");
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
    lines.push_back(std::string("Time taken: ") + seconds + " s");
    return lines;
}
