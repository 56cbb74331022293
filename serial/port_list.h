#pragma once

#include <string>
#include <vector>

#include "port_details.h"

// The system's serial ports and the virtual ones (links in /dev named tty* that point to
// a pseudo-terminal), sorted as text without regard to case, with what the system knows
// of each.
std::vector<TPortDetails> ListPortDetails();
