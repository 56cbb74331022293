#pragma once

#include <ostream>

#include "cli_options.h"
#include "console_view.h"

// info for a .z80, .sna or .szx: the machine, its registers and interrupts, its border, and
// what a send could not keep exactly.
int RunMachineSnapshotInfo(const TCliOptions& options, std::ostream& out);

// convert of a .z80, .sna or .szx: the screen it shows, drawn as PNG or as a .scr file.
int RunMachineSnapshotConvert(const TCliOptions& options, TConsoleView& view);
