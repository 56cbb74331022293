#include "cartridge_command.h"

#include <QCoreApplication>
#include <memory>

#include "cartridge_transfer.h"
#include "clock.h"
#include "errors.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "interrupt_watch.h"
#include "output_file.h"
#include "qt_serial_link.h"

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
    TSystemClock clock;
    TActivityLog log(view, clock);
    auto state = std::make_unique<TTransferState>();
    TQtSerialLink link;
    TTransferContext context{*state, log, link, {}};
    TLineSettings settings;
    settings.portName = options.port;
    settings.baudRate = options.baud;
    link.Open(settings);  // the port first: one that fails is exit code 3
    TCartridgeControl control;
    TCartridgeOutcome outcome;
    try {
        outcome = ReadCartridge(context, settings, options.drive, path, control, kReaderSilence);
    } catch (const PortError&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    for (const std::string& line : CartridgeReport(outcome)) log.LogMessage(line, true);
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
