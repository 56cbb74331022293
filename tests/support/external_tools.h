#pragma once

#include <string>

// Tools written elsewhere that tests check against (zmakebas, tzxlist), installed by
// scripts/setup.sh. A missing tool fails the test that needs it instead of skipping it.

// The tool's full path from PATH, or empty when it is not installed.
std::string FindTool(const std::string& name);

// The text in single quotes for the shell.
std::string Quoted(const std::string& text);

struct TCommandResult {
    int status = -1;
    std::string output;  // standard output and standard error together
};

TCommandResult RunCommand(const std::string& command);
