#pragma once

#include <string>

#include "errors.h"

// The port error with the system's reason and, when the user may not use the port, the fix.
std::string PortProblemText(const PortError& error, const std::string& port);
