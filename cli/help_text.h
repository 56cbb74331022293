#pragma once

#include <string>

#include "cli_options.h"

// The text --help prints: the overview for TCommand::Help, otherwise the command's own.
std::string HelpText(TCommand command);
