#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>

#include "run_tool.h"

namespace {

// Filled once the link exists, so an interrupted run can still remove it.
char linkToRemove[4096];

extern "C" void RemoveLinkAndQuit(int) {
    if (linkToRemove[0] != '\0') unlink(linkToRemove);
    _exit(130);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, RemoveLinkAndQuit);
    std::signal(SIGTERM, RemoveLinkAndQuit);
    std::signal(SIGHUP, RemoveLinkAndQuit);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunTool(args, std::cout, std::cerr, [](const std::string& link) {
        std::strncpy(linkToRemove, link.c_str(), sizeof linkToRemove - 1);
    });
}
