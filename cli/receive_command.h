#pragma once

#include "cli_options.h"
#include "console_view.h"
#include "interrupt_watch.h"

// receive --port PORT FILE: one block (or --count of them) stored as Get File stores it.
int RunReceive(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts);
