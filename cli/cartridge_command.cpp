/*
 * Runs the CLI's cartridge command, either reading the cartridge in the chosen drive into an .mdr
 * file or writing an .mdr image onto it, both through the port that TPortTransfer opens. Each path
 * checks the file path first, then runs the transfer with the interrupt watch's token. A PortError
 * passes through unchanged, while any other exception becomes a TCliFailure with kExitFailed. The
 * report lines go to the log, and the way the transfer ended picks the exit code. If an interrupt
 * was requested, a failing end gives kExitInterrupted instead.
 */
#include "cartridge_command.h"

#include "cartridge_transfer.h"
#include "cartridge_write.h"
#include "errors.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "interrupt_watch.h"
#include "output_file.h"
#include "port_transfer.h"

namespace {

// An image onto the cartridge: exit 2 when the image needs more sectors than the cartridge
// holds, 1 for any other write that did not end with every sector read back the same.
int WriteCartridgeFromImage(const TCliOptions& options, TConsoleView& view,
                            TInterruptWatch& interrupts) {
    const std::string& path = options.files[0];
    // This is rejected before the image is read or the port opened, because a write creates no
    // file for --force to overwrite.
    if (options.force) ThrowUsage("--force goes with a read; --write writes no file");
    TCartridgeImage image;
    try {
        image = ReadCartridgeImage(path);
    } catch (const TransferError& error) {
        // An image that cannot be read is reported as a usage error, before the port is touched.
        ThrowUsage(error.what());
    }
    TPortTransfer port(options, view);
    TCartridgeWriteOutcome outcome;
    try {
        // Ctrl-C or SIGTERM ends the write.
        outcome = WriteCartridge(port.context, port.settings, options.drive, image,
                                 interrupts.Token(), kWriterSilence);
    } catch (const PortError&) {
        // PortError is caught ahead of std::exception so that it keeps its own type, rather than
        // becoming a generic failure with kExitFailed.
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    for (const std::string& line : CartridgeWriteReport(outcome)) port.log.LogMessage(line, true);
    switch (outcome.end) {
        case TCartridgeWriteEnd::Written:
            return kExitDone;
        case TCartridgeWriteEnd::DoesNotFit:
            // The last logged message is shown even in quiet mode, and the exit is kExitUsage,
            // unlike the other failing ends below.
            view.ShowErrorWhenQuiet(view.LastMessage());
            return kExitUsage;
        case TCartridgeWriteEnd::Unverified:
        case TCartridgeWriteEnd::NotLoaded:
        case TCartridgeWriteEnd::WriteProtected:
        case TCartridgeWriteEnd::NoCartridge:
        case TCartridgeWriteEnd::Interrupted:
            break;
    }
    view.ShowErrorWhenQuiet(view.LastMessage());
    // The same failing ends give kExitInterrupted whenever Ctrl-C or SIGTERM was seen, and
    // kExitFailed otherwise.
    return interrupts.Requested() ? kExitInterrupted : kExitFailed;
}

}  // namespace

int RunCartridge(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts) {
    const std::string& path = options.files[0];
    if (options.writeCartridge) {
        if (!IsCartridgeImagePath(path)) {
            ThrowUsage("--write writes an .mdr image onto the cartridge, not '" + path + "'");
        }
        return WriteCartridgeFromImage(options, view, interrupts);
    }
    if (!IsCartridgeImagePath(path)) {
        ThrowUsage("the cartridge goes into an .mdr image, not '" + path + "'");
    }
    // The output path is checked before the port is opened, so a refusal here starts no read on
    // the Spectrum.
    CheckOutputPath(path, options.force);
    TPortTransfer port(options, view);
    TCartridgeOutcome outcome;
    try {
        // Ctrl-C or SIGTERM ends the read, keeping what came.
        outcome = ReadCartridge(port.context, port.settings, options.drive, path,
                                interrupts.Token(), kReaderSilence);
    } catch (const PortError&) {
        // PortError keeps its type, and every other exception from the read becomes kExitFailed
        // with its message.
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    for (const std::string& line : CartridgeReport(outcome)) port.log.LogMessage(line, true);
    switch (outcome.end) {
        case TCartridgeEnd::Read:
            return kExitDone;
        case TCartridgeEnd::NotLoaded:
        case TCartridgeEnd::NoSectors:
        case TCartridgeEnd::Interrupted:
            break;
    }
    view.ShowErrorWhenQuiet(view.LastMessage());
    return interrupts.Requested() ? kExitInterrupted : kExitFailed;
}
