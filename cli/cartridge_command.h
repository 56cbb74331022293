#pragma once

#include "cli_options.h"
#include "console_view.h"
#include "interrupt_watch.h"

// Reads the cartridge in --drive through the Spectrum into the .mdr file named, and reports
// what is on it.
int RunCartridge(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts);
