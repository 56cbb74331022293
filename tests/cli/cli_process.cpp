/*
 * Runs dazov-cli with the given arguments to its exit and gathers its exit code, stdout and stderr
 * into one result.
 */
#include "cli_process.h"

TCliResult RunCli(const std::vector<std::string>& args) {
    TCliProcess cli(args);
    // A two-minute limit, after which the child is killed and the code is -1.
    const int code = cli.Wait(std::chrono::seconds(120));
    return {code, cli.Out(), cli.Err()};
}
