/*
 * Finds the folder of ROM files for tests: DAZOV_ROMS when it is set and not empty, otherwise
 * shared/roms under the parent of DAZOV_SOURCE_DIR. If a file is not there, missing names the
 * first such file and an empty string is returned. Otherwise the folder is returned and missing is
 * left as it was.
 */
#include "spectrum_roms.h"

#include <cstdlib>
#include <filesystem>

std::string RomFolder(const std::vector<std::string>& files, std::string& missing) {
    const char* named = std::getenv("DAZOV_ROMS");
    const std::filesystem::path folder =
        named != nullptr && *named != '\0'
            ? std::filesystem::path(named)
            : std::filesystem::path(DAZOV_SOURCE_DIR).parent_path() / "shared" / "roms";
    for (const std::string& file : files) {
        if (!std::filesystem::is_regular_file(folder / file)) {
            missing = "the ROM " + file + " is not in " + folder.string() +
                      " (DAZOV_ROMS names another folder)";
            return {};
        }
    }
    return folder.string();
}
