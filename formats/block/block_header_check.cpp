/*
 * Decides whether a file can go to LOAD *"b" as it is by checking that its first nine bytes make a
 * plausible header for the bytes after them, and words the sentence shown when they do not.
 */
#include "block_header_check.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "block_header.h"
#include "errors.h"
#include "file_kinds.h"

std::string BlockHeaderFault(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) ThrowFileError("Cannot read", path, error.value());
    // A bare screen passes before the size test because it is sent behind a header made for it.
    if (IsBareScreenFile(path, size)) return {};
    if (size < TBlockHeader::kSize) return "it holds only " + std::to_string(size) + " bytes";
    std::ifstream file(path, std::ios::binary);
    std::vector<char> start(TBlockHeader::kSize);
    if (!file.read(start.data(), static_cast<std::streamsize>(start.size()))) {
        ThrowFileError("Cannot read", path, errno);
    }
    TBlockHeader header;
    std::transform(start.begin(), start.end(), header.bytes.begin(),
                   [](char byte) { return static_cast<std::uint8_t>(byte); });
    // The size is at least nine here, so this cannot wrap.
    const std::uintmax_t follow = size - TBlockHeader::kSize;
    // A code header announcing 6912 bytes in a 6921-byte file gives 6912 following, so it passes.
    if (header.Type() <= 3 && header.Length() == follow) return {};
    return "type " + std::to_string(header.Type()) + ", " + std::to_string(header.Length()) +
           " bytes announced, " + std::to_string(follow) + " follow";
}

std::string NoBlockHeaderText(const std::string& subject, const std::string& fault) {
    return subject + " does not start with a block header: " + fault +
           "; LOAD *\"b\" will not load it";
}
