#pragma once

#include <string>
#include <vector>

// What the program's command line asks for. --help and --version are answered before
// anything graphical is made, so they work on a terminal with no display.
struct TProgramCommandLine {
    bool openWindow = true;
    int exitCode = 0;
    std::string out;  // for stdout
    std::string err;  // for stderr
};

// args excludes the program's name.
TProgramCommandLine ReadProgramCommandLine(const std::vector<std::string>& args);
