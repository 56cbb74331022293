// Feeds every file named on the command line, or found in a folder named there, to the
// harness once, as libFuzzer would replay a corpus; for builds without libFuzzer. The
// harness runs in an empty current folder, which must still be empty at the end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (int i = 1; i < argc; ++i) {
        if (!fs::is_directory(argv[i])) {
            paths.emplace_back(argv[i]);
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[i])) {
            if (entry.is_regular_file()) paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        std::fprintf(stderr, "No input to replay\n");
        return 1;
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    for (const fs::path& path : paths) inputs.emplace_back(path.string(), ReadBytes(path));

    TTempDir current;
    fs::current_path(current.Root());
    for (const auto& [name, bytes] : inputs) {
        std::fprintf(stderr, "Replaying %s\n", name.c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    if (!fs::is_empty(current.Root())) {
        std::fprintf(stderr, "The harness wrote into the current folder\n");
        return 1;
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
