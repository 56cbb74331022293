#include "cartridge_command.h"

#include "cartridge_transfer.h"
#include "errors.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "interrupt_watch.h"
#include "output_file.h"
#include "port_transfer.h"

int RunCartridge(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts) {
    const std::string& path = options.files[0];
    if (!IsCartridgeImagePath(path)) {
        ThrowUsage("the cartridge goes into an .mdr image, not '" + path + "'");
    }
    CheckOutputPath(path, options.force);
    TPortTransfer port(options, view);
    TCartridgeOutcome outcome;
    try {
        // Ctrl-C or SIGTERM ends the read, keeping what came.
        outcome = ReadCartridge(port.context, port.settings, options.drive, path,
                                interrupts.Token(), kReaderSilence);
    } catch (const PortError&) {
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
