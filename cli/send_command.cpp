#include "send_command.h"

#include <memory>

#include "clock.h"
#include "exit_codes.h"
#include "interrupt_watch.h"
#include "qt_serial_link.h"
#include "send.h"
#include "snapshot_file.h"
#include "source_file.h"

namespace {

// Lets Ctrl-C or SIGTERM end the send cleanly, between bytes or while one waits.
class TInterruptibleSend final : public ISendControl {
  public:
    bool KeepGoing() override { return !TInterruptWatch::Requested(); }
};

void CheckReadable(const std::string& path) {
    try {
        TSourceFile file(path);
        file.Close();
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    }
}

}  // namespace

int RunSend(const TCliOptions& options, TConsoleView& view) {
    const std::string& path = options.files[0];
    if (IsTapeImageName(path)) {
        ThrowUsage("Cannot send tape images yet: send takes a snapshot or a 6912-byte .scr file");
    }
    if (!options.blocks.empty() || options.keepLoader) {
        ThrowUsage("--blocks and --keep-loader go with a tape image");
    }
    CheckReadable(path);
    TSystemClock clock;
    TActivityLog log(view, clock);
    auto state = std::make_unique<TTransferState>();
    TQtSerialLink link;
    TTransferContext context{*state, log, link, {}};
    TLineSettings settings;
    settings.portName = options.port;
    settings.baudRate = options.baud;
    link.Open(settings);  // the port first: one that fails is exit code 3
    try {
        TInterruptibleSend control;
        SendFile(context, settings, path, options.autoload, control);
    } catch (const PortError&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    if (view.LastMessage().rfind("Transfer completed (", 0) == 0) return kExitDone;
    view.ShowErrorWhenQuiet(view.LastMessage());
    return TInterruptWatch::Requested() ? kExitInterrupted : kExitFailed;
    return kExitDone;
}
