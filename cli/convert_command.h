#pragma once

#include "cli_options.h"
#include "console_view.h"

// convert INPUT OUTPUT: OUTPUT made from the snapshot INPUT as a receive into its name
// would make it.
int RunConvert(const TCliOptions& options, TConsoleView& view);
