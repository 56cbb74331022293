#pragma once

#include <string>

#include "system_files.h"

// The line under a failed open's message that says the cause and the cure, chosen from the
// system's error number for the open; empty when there is nothing useful to add.
// wasListed: the port was in the port list, so a missing device is one that went away.
std::string OpenFailureAdvice(int error, const std::string& devicePath, bool wasListed,
                              const TSystemFiles& system);
