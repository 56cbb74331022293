#pragma once

#include <string>

// Where a conversion reads the snapshot, where its output goes, and the temporary file it
// writes first and renames to the output once complete (same folder as the output).
struct TConversionPaths {
    std::string snapshot;
    std::string target;
    std::string temporary;
};

// A receive's conversion: the temporary file is the saved name with ".$$$" appended.
inline TConversionPaths BesideSavedFile(const std::string& saved, const std::string& target) {
    return {saved, target, saved + ".$$$"};
}

// A conversion into a file of its own: the temporary file is that name with ".$$$" appended.
inline TConversionPaths IntoFile(const std::string& snapshot, const std::string& target) {
    return {snapshot, target, target + ".$$$"};
}
