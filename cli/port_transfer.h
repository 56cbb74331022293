#pragma once

#include <memory>

#include "activity_log.h"
#include "cli_options.h"
#include "console_view.h"
#include "locale_clock.h"
#include "qt_serial_link.h"
#include "transfer_context.h"

// What a command that moves bytes over the port sets up: the log, dated as the window's,
// one transfer state, and the port, opened at once (a port that fails is exit code 3).
struct TPortTransfer {
    TPortTransfer(const TCliOptions& options, TConsoleView& view);

    TLocaleClock clock;
    TActivityLog log;
    std::unique_ptr<TTransferState> state = std::make_unique<TTransferState>();
    TQtSerialLink link;
    TLineSettings settings;
    TTransferContext context{*state, log, link, {}};
};
