#pragma once

#include <string>
#include <vector>

// The system's serial ports and the virtual ones (links in /dev named tty* that point to
// a pseudo-terminal), sorted as text without regard to case.
std::vector<std::string> ListSerialPorts();
