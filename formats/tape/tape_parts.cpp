#include "tape_parts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "tap_chain.h"

namespace {

using TBytes = std::span<const std::uint8_t>;

std::size_t Number(TBytes bytes, std::size_t at, std::size_t size) {
    std::size_t value = 0;
    for (std::size_t i = size; i > 0; --i) value = value * 256 + bytes[at + i - 1];
    return value;
}

// A TZX block after its ID, as libspectrum reads it: a fixed part and, where there is one,
// a count in it (of countSize bytes at countAt) of units of unitSize bytes that follow.
struct TTzxLayout {
    std::uint8_t id;
    std::size_t fixed;
    std::size_t countAt;
    std::size_t countSize;
    std::size_t unitSize;
};
// The stop and signal-level blocks are read as 4 and 5 bytes whatever their lengths say.
constexpr std::array<TTzxLayout, 19> kTzxLayouts = {{
    {0x10, 4, 2, 2, 1},  {0x11, 18, 15, 3, 1}, {0x12, 4, 0, 0, 0},   {0x13, 1, 0, 1, 2},
    {0x14, 10, 7, 3, 1}, {0x15, 8, 5, 3, 1},   {0x19, 4, 0, 4, 1},   {0x20, 2, 0, 0, 0},
    {0x21, 1, 0, 1, 1},  {0x22, 0, 0, 0, 0},   {0x23, 2, 0, 0, 0},   {0x24, 2, 0, 0, 0},
    {0x25, 0, 0, 0, 0},  {0x2A, 4, 0, 0, 0},   {0x2B, 5, 0, 0, 0},   {0x30, 1, 0, 1, 1},
    {0x31, 2, 1, 1, 1},  {0x33, 1, 0, 1, 3},   {0x35, 20, 16, 4, 1},
}};
constexpr std::size_t kTzxHeader = 10;   // "ZXTape!", 26 and the version
constexpr std::uint8_t kTzxGlue = 0x5A;  // a second image's header, joined on
constexpr std::size_t kTzxGlueLength = 9;
// The selection and archive blocks are read entry by entry, not by the length they give.
constexpr std::uint8_t kTzxSelect = 0x28;
constexpr std::uint8_t kTzxArchiveInfo = 0x32;

// Entries of a text each, count in the byte at at: each some bytes, then the text's
// length, then the text. Where they end; none past the end of the image.
std::optional<std::size_t> EntriesEnd(TBytes image, std::size_t at, std::size_t before) {
    if (at >= image.size()) return std::nullopt;
    std::size_t end = at + 1;
    for (std::size_t entry = image[at]; entry > 0; --entry) {
        if (end > image.size() || image.size() - end <= before) return std::nullopt;
        end += before + 1 + image[end + before];
    }
    if (end > image.size()) return std::nullopt;
    return end;
}

// The length of the TZX block whose ID is at at, the ID included; none when it runs past
// the end of the image or libspectrum reads no such block (and stops there).
std::optional<std::size_t> TzxBlockLength(TBytes image, std::size_t at) {
    const std::uint8_t id = image[at];
    const std::size_t body = at + 1;
    if (id == kTzxSelect || id == kTzxArchiveInfo) {
        const std::optional<std::size_t> end =
            EntriesEnd(image, body + 2, id == kTzxSelect ? 2 : 1);
        if (!end) return std::nullopt;
        return *end - at;
    }
    std::optional<TTzxLayout> layout;
    for (const TTzxLayout& known : kTzxLayouts) {
        if (known.id == id) layout = known;
    }
    if (id == kTzxGlue) layout = TTzxLayout{kTzxGlue, kTzxGlueLength, 0, 0, 0};
    if (!layout || image.size() - body < layout->fixed) return std::nullopt;
    const std::size_t count =
        layout->countSize == 0 ? 0 : Number(image, body + layout->countAt, layout->countSize);
    const std::size_t length = 1 + layout->fixed + count * layout->unitSize;
    if (image.size() - at < length) return std::nullopt;
    return length;
}

// The symbols of a generalised data block's two tables, each allocated on its own.
constexpr std::uint8_t kTzxGeneralisedData = 0x19;
constexpr std::size_t kGeneralisedParameters = 18;  // the length, pause and both tables'

std::size_t TableSymbols(TBytes image, std::size_t tableAt) {
    if (Number(image, tableAt, 4) == 0) return 0;  // a table for no symbols is not read
    const std::size_t symbols = image[tableAt + 5];
    return symbols == 0 ? 256 : symbols;
}

// The parts of the TZX block at at, which is length bytes long, besides the block itself.
std::size_t TzxInnerParts(TBytes image, std::size_t at, std::size_t length) {
    const std::size_t body = at + 1;
    switch (image[at]) {
        case kTzxGeneralisedData:
            if (length - 1 < kGeneralisedParameters) return 0;
            return TableSymbols(image, body + 6) + TableSymbols(image, body + 12);
        case kTzxSelect:
        case kTzxArchiveInfo:
            return image[body + 2];
        default:
            return 0;
    }
}

std::size_t TzxPartCount(TBytes image) {
    std::size_t count = 0;
    for (std::size_t at = kTzxHeader; at < image.size();) {
        const std::optional<std::size_t> length = TzxBlockLength(image, at);
        if (!length) break;
        count += 1 + TzxInnerParts(image, at, *length);
        at += *length;
    }
    return count;
}

// Each PZX block is a 4-letter tag, the length of its body, and the body; but libspectrum
// reads the data, pause, browse and stop blocks by what they hold, and goes on from there.
constexpr std::size_t kPzxTagAndLength = 8;
constexpr std::size_t kPzxDataParameters = 8;  // the bit count, tail and pulse counts

bool IsTag(TBytes image, std::size_t at, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// The text at at, up to its 0 or the end; where libspectrum goes on after it.
std::size_t TextEnd(TBytes image, std::size_t at, std::size_t end) {
    const auto nul = std::find(image.begin() + static_cast<std::ptrdiff_t>(at),
                               image.begin() + static_cast<std::ptrdiff_t>(end), 0);
    const auto textEnd = static_cast<std::size_t>(nul - image.begin());
    return textEnd == end ? end : textEnd + 1;
}

// How far libspectrum reads the body at body of the PZX block tagged at at, which says it
// is length bytes long; none when it fails there.
std::optional<std::size_t> PzxBodyRead(TBytes image, std::size_t at, std::size_t body,
                                       std::size_t length) {
    if (IsTag(image, at, "DATA")) {
        if (length < kPzxDataParameters) return std::nullopt;
        const std::size_t bits = Number(image, body, 4) & 0x7FFFFFFF;
        const std::size_t pulses = image[body + 6] + std::size_t{image[body + 7]};
        const std::size_t read = kPzxDataParameters + 2 * pulses + (bits + 7) / 8;
        if (read > length) return std::nullopt;
        return read;
    }
    if (IsTag(image, at, "PAUS")) {
        if (length < 2 || image.size() - body < 4) return std::nullopt;
        return 4;  // its length in T-states, however long the block says it is
    }
    if (IsTag(image, at, "STOP")) {
        if (length < 2) return std::nullopt;
        return 2;
    }
    if (IsTag(image, at, "BRWS")) return TextEnd(image, body, body + length) - body;
    return length;
}

// The texts of a PZX header block, each kept on its own: after the version, the title,
// then tags and their texts, each ended by a 0 or the end of the block.
constexpr std::size_t kPzxVersion = 2;

std::size_t PzxHeaderTexts(TBytes image, std::size_t body, std::size_t length) {
    if (length <= kPzxVersion) return 0;
    const auto begin = image.begin() + static_cast<std::ptrdiff_t>(body + kPzxVersion);
    const auto end = image.begin() + static_cast<std::ptrdiff_t>(body + length);
    const auto ended = static_cast<std::size_t>(std::count(begin, end, 0));
    return *(end - 1) == 0 ? ended : ended + 1;
}

std::size_t PzxPartCount(TBytes image) {
    std::size_t count = 0;
    for (std::size_t at = 0; image.size() - at >= kPzxTagAndLength;) {
        const std::size_t body = at + kPzxTagAndLength;
        const std::size_t length = Number(image, at + 4, 4);
        if (image.size() - body < length) break;
        const std::optional<std::size_t> read = PzxBodyRead(image, at, body, length);
        if (!read) break;
        count += 1 + (IsTag(image, at, "PZXT") ? PzxHeaderTexts(image, body, length) : 0);
        at = body + *read;
    }
    return count;
}

}  // namespace

std::size_t TapePartCount(libspectrum_id_t type, TBytes image) {
    switch (type) {
        case LIBSPECTRUM_ID_TAPE_TZX:
            return TzxPartCount(image);
        case LIBSPECTRUM_ID_TAPE_PZX:
            return PzxPartCount(image);
        default:
            return ReadTapChain(image).blocks.size();
    }
}
