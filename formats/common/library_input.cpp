#include "library_input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <span>

#include "errors.h"
#include "file_name.h"
#include "tap_chain.h"
#include "tape_parts.h"

namespace {

using namespace std::string_view_literals;

// The largest tape images in the archives are a few hundred kilobytes; the largest there
// can be is a direct recording of a whole cassette side in a TZX, or its pulses in a PZX, at
// about 15 MB for 45 minutes. A TAP holds only blocks at the ROM's speed, well under 1 MB
// for a 90-minute cassette, but keeps the common limit.
constexpr std::size_t kLargestTape = 16 * 1024 * 1024;
// A 90-minute cassette at the ROM's speed holds under 3,000 blocks; tapes with loaders of
// their own rarely reach a thousand, with a few symbols in each generalised data block.
// libspectrum keeps up to some hundred bytes for each part however little of the file it
// takes: a file of one-byte blocks, or of symbols of no pulses, would take over 50 times
// its size.
constexpr std::size_t kMostTapeParts = 65536;
// A 128K .z80 or .sna is about 130 KB; the largest snapshot libspectrum knows is a .szx of
// a Pentagon 1024 with its 64 pages of 16 KB stored uncompressed, just over 1 MB.
constexpr std::size_t kLargestSnapshot = 2 * 1024 * 1024;
// A full cartridge: 254 sectors of 543 bytes and the write-protect byte.
constexpr std::size_t kLargestCartridge = 254 * 543 + 1;

constexpr std::array<TLibraryInputKind, 7> kKinds = {{
    {".tap", "TAP", TImageClass::Tape, LIBSPECTRUM_ID_TAPE_TAP, kLargestTape, ""},
    {".tzx", "TZX", TImageClass::Tape, LIBSPECTRUM_ID_TAPE_TZX, kLargestTape, "ZXTape!\x1A"sv},
    {".pzx", "PZX", TImageClass::Tape, LIBSPECTRUM_ID_TAPE_PZX, kLargestTape, "PZXT"},
    {".z80", "Z80", TImageClass::Snapshot, LIBSPECTRUM_ID_SNAPSHOT_Z80, kLargestSnapshot, ""},
    {".sna", "SNA", TImageClass::Snapshot, LIBSPECTRUM_ID_SNAPSHOT_SNA, kLargestSnapshot, ""},
    {".szx", "SZX", TImageClass::Snapshot, LIBSPECTRUM_ID_SNAPSHOT_SZX, kLargestSnapshot, "ZXST"},
    {".mdr", "MDR", TImageClass::Cartridge, LIBSPECTRUM_ID_MICRODRIVE_MDR, kLargestCartridge, ""},
}};

// What libspectrum takes for a compressed file and unpacks before reading, whatever type it
// is told the file is.
struct TCompressedForm {
    std::string_view signature;
    std::string_view name;
};
constexpr std::array<TCompressedForm, 3> kCompressedForms = {{
    {"BZh", "bzip2-compressed"},
    {"\x1F\x8B", "gzip-compressed"},
    {"PK\x03\x04", "zip"},
}};

[[noreturn]] void Refuse(const std::string& refusal, const std::string& what) {
    throw TransferError(refusal + ": " + what);
}

std::string ExtensionsOf(TImageClass imageClass) {
    std::vector<std::string_view> extensions;
    for (const TLibraryInputKind& kind : kKinds) {
        if (kind.imageClass == imageClass) extensions.push_back(kind.extension);
    }
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) text += i + 1 == extensions.size() ? " or " : ", ";
        text += extensions[i];
    }
    return text;
}

const TLibraryInputKind& KindOf(const std::string& path, TImageClass imageClass,
                                const std::string& refusal) {
    const std::string extension = LowerExtension(path);
    for (const TLibraryInputKind& kind : kKinds) {
        if (kind.imageClass == imageClass && kind.extension == extension) return kind;
    }
    Refuse(refusal, "its name does not end in " + ExtensionsOf(imageClass));
}

std::vector<std::uint8_t> ReadAtMost(const std::string& path, std::size_t limit,
                                     const std::string& refusal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) Refuse(refusal, "the file cannot be opened");
    std::vector<std::uint8_t> bytes;
    std::array<char, 64 * 1024> chunk{};
    while (bytes.size() <= limit && file) {
        file.read(chunk.data(), chunk.size());
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + file.gcount());
    }
    if (file.bad()) Refuse(refusal, "the file cannot be read");
    return bytes;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The signature as it can be shown: its printable characters.
std::string Shown(std::string_view signature) {
    std::string shown;
    for (char c : signature) {
        if (std::isprint(static_cast<unsigned char>(c))) shown += c;
    }
    return shown;
}

// "a TAP", "an SZX": the article goes by how the first letter is spoken.
std::string WithArticle(std::string_view formatName) {
    const bool vowelSound =
        std::string_view("AEFHILMNORSX").find(formatName.front()) != std::string_view::npos;
    return (vowelSound ? "an " : "a ") + std::string(formatName);
}

std::string NotNamed(const TLibraryInputKind& named) {
    return "it is not " + WithArticle(named.formatName) + " file";
}

// Another format the bytes plainly are, with the cure; empty when they look like none.
std::string OtherFormat(std::span<const std::uint8_t> bytes, const TLibraryInputKind& named) {
    for (const TLibraryInputKind& kind : kKinds) {
        if (&kind == &named || kind.signature.empty() || !StartsWith(bytes, kind.signature)) {
            continue;
        }
        std::string look = NotNamed(named) + " but " + WithArticle(kind.formatName) + " one";
        if (kind.imageClass == named.imageClass) {
            look += ": give it the extension " + std::string(kind.extension);
        }
        return look;
    }
    return "";
}

// Why the bytes are not the kind named, saying what they look like where that is known;
// empty when they are.
std::string ContentFault(std::span<const std::uint8_t> bytes, const TLibraryInputKind& kind) {
    // A TAP's block chain is stronger evidence than a few leading bytes: a good one whose
    // first block's length and flag happen to spell a compressed file's signature is a TAP.
    std::string fault;
    if (kind.type == LIBSPECTRUM_ID_TAPE_TAP) {
        fault = ReadTapChain(bytes).fault;
        if (fault.empty()) return "";
    }
    for (const TCompressedForm& form : kCompressedForms) {
        if (StartsWith(bytes, form.signature)) {
            return NotNamed(kind) + " but a " + std::string(form.name) + " one: unpack it first";
        }
    }
    if (fault.empty()) {
        if (StartsWith(bytes, kind.signature)) return "";
        fault = "it does not start with \"" + Shown(kind.signature) + "\"";
    }
    const std::string other = OtherFormat(bytes, kind);
    return other.empty() ? NotNamed(kind) + ": " + fault : other;
}

void CheckContent(std::span<const std::uint8_t> bytes, const TLibraryInputKind& kind,
                  const std::string& refusal) {
    if (bytes.size() > kind.largestFile) {
        Refuse(refusal, "it is longer than any real " + std::string(kind.formatName) +
                            " file (more than " + std::to_string(kind.largestFile) + " bytes)");
    }
    // libspectrum's readers fail badly on nothing at all; a TAP of no blocks is read by the
    // chain alone.
    if (bytes.empty() && kind.type != LIBSPECTRUM_ID_TAPE_TAP) Refuse(refusal, "the file is empty");
    const std::string fault = ContentFault(bytes, kind);
    if (!fault.empty()) Refuse(refusal, fault);
    if (kind.imageClass == TImageClass::Tape && TapePartCount(kind.type, bytes) > kMostTapeParts) {
        Refuse(refusal, "it is made of more parts than any real tape (more than " +
                            std::to_string(kMostTapeParts) + " blocks, symbols and texts)");
    }
}

}  // namespace

TLibraryInput ReadLibraryInput(const std::string& path, TImageClass imageClass,
                               const std::string& refusal) {
    TLibraryInput input;
    input.kind = &KindOf(path, imageClass, refusal);
    input.bytes = ReadAtMost(path, input.kind->largestFile, refusal);
    CheckContent(input.bytes, *input.kind, refusal);
    return input;
}
