#include "cartridge_command.h"

#include <QCoreApplication>

#include "cartridge_transfer.h"
#include "errors.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "interrupt_watch.h"
#include "output_file.h"
#include "port_transfer.h"

namespace {

// Lets the port take in bytes while the reader works, and Ctrl-C or SIGTERM end the read.
class TCartridgeControl final : public ISendControl {
  public:
    bool KeepGoing() override {
        QCoreApplication::processEvents();
        return !TInterruptWatch::Requested();
    }
};

}  // namespace

int RunCartridge(const TCliOptions& options, TConsoleView& view) {
    const std::string& path = options.files[0];
    if (!IsCartridgeImagePath(path)) {
        ThrowUsage("the cartridge goes into an .mdr image, not '" + path + "'");
    }
    CheckOutputPath(path, options.force);
    TPortTransfer port(options, view);
    TCartridgeControl control;
    TCartridgeOutcome outcome;
    try {
        outcome = ReadCartridge(port.context, port.settings, options.drive, path, control,
                                kReaderSilence);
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
    return TInterruptWatch::Requested() ? kExitInterrupted : kExitFailed;
}
