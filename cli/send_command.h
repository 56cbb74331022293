#pragma once

#include "cli_options.h"
#include "console_view.h"
#include "interrupt_watch.h"

// send --port PORT FILE: the file sent as Put File sends it.
int RunSend(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts);
