#pragma once

#include <string>
#include <vector>

#include "child_process.h"

// dazov-cli run as a child process.
class TCliProcess : public TChildProcess {
  public:
    explicit TCliProcess(const std::vector<std::string>& args, int errTo = -1)
        : TChildProcess(DAZOV_CLI_PATH, args, {}, errTo) {}
};

struct TCliResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs dazov-cli to its end; killed (exit code -1) only if it hangs for two minutes.
TCliResult RunCli(const std::vector<std::string>& args);
