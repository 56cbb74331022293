#pragma once

#include <string>

#include "errors.h"

// The port error with the system's own words for its number on the first line; the link's
// advice (what to do about it) follows on the next.
std::string PortProblemText(const PortError& error);
