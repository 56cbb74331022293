/*
 * Refuses an output path that already exists unless force is given, and refuses one that is the
 * input file even with force.
 */
#include "output_file.h"

#include <filesystem>

#include "exit_codes.h"

void CheckOutputPath(const std::string& path, bool force, const std::string& input) {
    std::error_code error;
    // symlink_status counts a dangling link as something present.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return;
    if (!input.empty() && std::filesystem::equivalent(path, input, error)) {
        ThrowUsage(path + " is the input file; choose another name for the output");
    }
    if (!force) ThrowUsage(path + " exists; give --force to replace it");
}
