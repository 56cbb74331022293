#include "foreign_file.h"

#include <algorithm>
#include <string_view>

namespace {

struct TSignature {
    std::string_view start;
    const char* kind;
};

// Files a user is likely to hand over by mistake, by their first bytes.
constexpr TSignature kSignatures[] = {
    {"\x89PNG", "a PNG picture"},
    {"GIF8", "a GIF picture"},
    {"\xFF\xD8\xFF", "a JPEG picture"},
    {"PK\x03\x04", "a ZIP archive"},
    {"\x1F\x8B", "a gzip-compressed file"},
    {"ZXTape!", "a TZX tape image (name it .tzx)"},
    {"PZXT", "a PZX tape image (name it .pzx)"},
    {"\x7F"
     "ELF",
     "a program for this PC"},
};

// The highest block type SAVE writes: program, number array, character array, bytes.
constexpr std::uint8_t kLastBlockType = 3;

}  // namespace

std::string NotABlockReason(const std::string& path, const TBlockHeader& header) {
    if (header.Type() <= kLastBlockType) return {};
    std::string reason = path + " is not a Spectrum block, a screen or a tape image";
    for (const TSignature& signature : kSignatures) {
        if (std::equal(signature.start.begin(), signature.start.end(), header.bytes.begin(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return reason + ": it is " + signature.kind;
        }
    }
    return reason + ": its first byte, " + std::to_string(header.Type()) +
           ", is no block type (0 to 3)";
}
