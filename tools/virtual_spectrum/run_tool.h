#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

enum TToolExitCode {
    kExitDone = 0,
    kExitIncomplete = 1,
    kExitUsage = 2,
    kExitFile = 3,
    kExitPort = 4,
    kExitTimedOut = 5,
};

using TPortReady = std::function<void(const std::string&)>;

// The whole program but for signals: args excludes the program's name. portReady is told
// the link's path as soon as it exists, so the caller can remove it if the run is killed.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const TPortReady& portReady);
