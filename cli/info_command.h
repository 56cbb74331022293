#pragma once

#include <ostream>

#include "cli_options.h"

// info FILE [--list]: what the file holds, on out.
int RunInfo(const TCliOptions& options, std::ostream& out);
