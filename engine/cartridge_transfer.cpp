/*
 * Reads a microdrive cartridge through the Spectrum. A reader program, patched with the drive
 * number, is sent as bootstrap blocks. The port is then reopened, and the reader's bytes are fed
 * to a cartridge line that fills the reads. This goes on until the reader says it is done, the
 * control stops, or the line stays silent. What was read becomes an image and catalogue, written
 * whole to the path or to a partial file beside it. CartridgeReport turns the outcome into log
 * lines.
 */
#include "cartridge_transfer.h"

#include <array>
#include <filesystem>

#include "block_send.h"
#include "code_bootstrap.h"
#include "errors.h"
#include "setup_port.h"
#include "spectrum/cartridge_reader.h"

namespace {

using TSteadyClock = std::chrono::steady_clock;

std::vector<std::uint8_t> ReaderFor(int drive) {
    namespace reader = spectrum::cartridge_reader;
    std::vector<std::uint8_t> code(reader::kCode.begin(), reader::kCode.end());
    // kDrive is an address in the reader, so subtracting kStart gives its index in the code bytes.
    code[reader::kDrive - reader::kStart] = static_cast<std::uint8_t>(drive);
    return code;
}

// Takes the reader's frames until it says it is done, the control says stop, or the line
// stays silent; true when the reader finished.
bool TakeReads(TTransferContext& context, TCartridgeLine& line, TCartridgeReads& reads,
               ISendControl& control, std::chrono::milliseconds silence) {
    std::array<std::uint8_t, 4096> buffer{};
    auto lastByte = TSteadyClock::now();
    while (!line.Finished()) {
        if (!control.KeepGoing()) return false;
        // The wait is short so that a stop is heard while the Spectrum is between batches.
        const std::size_t count = context.link.AwaitInput(kWaitStep)
                                      ? context.link.Read(buffer.data(), buffer.size())
                                      : 0;
        if (count == 0) {
            // Silence is measured from the last byte that came, not from the start of the read.
            if (TSteadyClock::now() - lastByte > silence) return false;
            continue;
        }
        lastByte = TSteadyClock::now();
        const std::size_t before = reads.Reads();
        line.Feed(buffer.data(), count);
        // The progress is only redrawn when a frame added reads. The maximum is the sectors seen
        // so far and the position those that have settled.
        if (reads.Reads() != before) {
            context.log.SetProgressMaximum(static_cast<int>(reads.SectorsSeen()));
            context.log.ProgressStep(static_cast<int>(reads.SectorsSettled()));
        }
    }
    return true;
}

void Keep(TCartridgeOutcome& outcome, const TCartridgeReads& reads, bool writeProtected,
          const std::string& path) {
    // A sector that never settled is still kept in the image and listed in neverHeld. An image
    // with no sectors is not written, and savedPath stays empty.
    outcome.image = reads.Image(writeProtected);
    outcome.catalogue = ReadCatalogue(outcome.image.sectors);
    for (const TSector& sector : outcome.image.sectors) {
        if (!sector.Settled()) outcome.neverHeld.push_back(sector.Number());
    }
    if (outcome.image.sectors.empty()) return;
    WriteCartridgeImage(outcome.image, path);
    outcome.savedPath = path;
}

std::string JoinedNumbers(const std::vector<int>& numbers) {
    std::string text;
    // {3, 7} gives "3, 7".
    for (const int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
    return text;
}

}  // namespace

std::string PartialCartridgePath(const std::string& path) {
    const std::filesystem::path whole(path);
    // "out/game.mdr" gives "out/game-partial.mdr"; a name without an extension just gains
    // "-partial".
    const std::string name = whole.stem().string() + "-partial" + whole.extension().string();
    return (whole.parent_path() / name).string();
}

TCartridgeOutcome ReadCartridge(TTransferContext& context, const TLineSettings& settings, int drive,
                                const std::string& path, ISendControl& control,
                                std::chrono::milliseconds silence) {
    // Checked before the reader is sent, so a bad drive number throws with nothing on the line.
    if (drive < kFirstDrive || drive > kLastDrive) {
        throw TransferError("There is no microdrive " + std::to_string(drive) +
                            ": drives are numbered 1 to 8");
    }
    const auto started = TSteadyClock::now();
    TCartridgeOutcome outcome;
    namespace reader = spectrum::cartridge_reader;
    const TSendOutcome sent =
        SendBlocks(context, settings, "Cartridge reader for microdrive " + std::to_string(drive),
                   {}, BootstrapBlocks(reader::kStart, ReaderFor(drive)), control);
    // The outcome keeps its NotLoaded end and no image when the send did not complete.
    if (sent.end != TSendEnd::Completed) return outcome;

    context.log.LogMessage("Reading the cartridge in microdrive " + std::to_string(drive), true);
    TCartridgeReads reads;
    TCartridgeLine line(reads);
    // The range stays 0 until the first reads report how many sectors they saw.
    context.log.SetProgressMaximum(0);
    bool finished = false;
    SetupPort(context.link, settings, context.log);
    try {
        finished = TakeReads(context, line, reads, control, silence);
    } catch (...) {
        // The port is closed and what was read so far is saved to the partial path before the
        // exception goes on.
        context.link.Close();
        Keep(outcome, reads, line.LastPass().writeProtected, PartialCartridgePath(path));
        throw;
    }
    context.link.Close();
    const TReaderEnding ending = line.LastPass().ending;
    outcome.badReads = static_cast<std::size_t>(line.LastPass().badReads);
    outcome.skippedBytes = line.SkippedBytes();
    // Only a finished pass that ended on the turn limit counts as reaching it.
    outcome.turnLimitReached = finished && ending == TReaderEnding::TurnLimit;
    const bool whole =
        finished && (ending == TReaderEnding::AllSettled || ending == TReaderEnding::TurnLimit);
    if (finished && ending == TReaderEnding::NoSectors && reads.SectorsSeen() == 0) {
        outcome.end = TCartridgeEnd::NoSectors;
    } else {
        outcome.end = whole ? TCartridgeEnd::Read : TCartridgeEnd::Interrupted;
    }
    // A whole read goes to the path asked for; any other read, including one with no sectors,
    // targets the partial path, but Keep writes nothing when there are no sectors.
    Keep(outcome, reads, line.LastPass().writeProtected, whole ? path : PartialCartridgePath(path));
    outcome.seconds = std::chrono::duration<double>(TSteadyClock::now() - started).count();
    return outcome;
}

std::vector<std::string> CartridgeReport(const TCartridgeOutcome& outcome) {
    std::vector<std::string> lines;
    switch (outcome.end) {
        case TCartridgeEnd::NotLoaded:
            return lines;
        case TCartridgeEnd::NoSectors:
            lines.push_back("No sector could be read: is a formatted cartridge in the drive?");
            return lines;
        case TCartridgeEnd::Interrupted:
            lines.push_back("The read stopped before the cartridge was read whole");
            break;
        case TCartridgeEnd::Read:
            break;
    }
    // Omitted when Keep wrote nothing because no sector was read.
    if (!outcome.savedPath.empty()) lines.push_back("Saved as " + outcome.savedPath);
    lines.push_back("Cartridge \"" + outcome.catalogue.name +
                    "\": " + std::to_string(outcome.image.sectors.size()) + " sectors, " +
                    std::to_string(outcome.catalogue.freeSectors) + " free" +
                    (outcome.image.writeProtected ? ", write-protected" : ""));
    for (const TCartridgeFile& file : outcome.catalogue.files) {
        lines.push_back("  " + file.name + ": " + file.Kind() + ", " +
                        std::to_string(file.data.size()) + " bytes" +
                        (file.complete ? "" : " (incomplete)"));
    }
    if (!outcome.neverHeld.empty()) {
        lines.push_back("Checksums never held in sectors " + JoinedNumbers(outcome.neverHeld) +
                        "; kept as read");
    }
    if (outcome.turnLimitReached) {
        lines.push_back("The reader went round as often as it may");
    }
    if (outcome.skippedBytes != 0) {
        lines.push_back(std::to_string(outcome.skippedBytes) +
                        " bytes came garbled on the line and were skipped");
    }
    char seconds[32];
    // Seconds with one decimal, for example "Time taken: 83.4 s".
    std::snprintf(seconds, sizeof seconds, "%.1f", outcome.seconds);
    lines.push_back(std::string("Time taken: ") + seconds + " s");
    return lines;
}
