// Harness: the tape reader on any file, the loader rewrite on any program, and the tape put
// on a cartridge. The reader
// either refuses the file with a message or lists blocks that lie within it, and lists a
// file named .tap exactly as a TAP parser of the harness's own reads it; the rewrite gives a
// well-formed program whatever it is handed.
#include <algorithm>
#include <array>
#include <optional>

#include "cartridge_catalogue.h"
#include "cartridge_from_tape.h"
#include "errors.h"
#include "file_name.h"
#include "fuzz_check.h"
#include "loader_rewrite.h"
#include "tape_parts.h"
#include "tape_rows.h"

namespace {

// The stored lines fill exactly the program length: each is its number, its length and
// that many bytes.
bool LinesFillTheProgram(const std::vector<std::uint8_t>& data, std::size_t programLength) {
    std::size_t at = 0;
    while (at < programLength) {
        if (at + 4 > programLength) return false;
        at += 4 + data[at + 2] + 256 * data[at + 3];
    }
    return at == programLength;
}

void CheckRewrite(const TBlockHeader& header, const std::vector<std::uint8_t>& program,
                  bool codeFollows) {
    const TLoaderRewrite rewrite = RewriteLoader(header, program, codeFollows);
    const bool changed = rewrite.data != program;
    Require(rewrite.header.Type() == header.Type(), "the rewrite keeps the block type");
    Require(rewrite.header.Length() == rewrite.data.size(),
            "the header's length is the rewritten program's");
    if (!changed) {
        Require(rewrite.header.bytes == header.bytes, "an unchanged program keeps its header");
        return;
    }
    const std::size_t lines = rewrite.header.Param1();
    Require(lines <= rewrite.data.size(), "the program length lies within the block");
    Require(LinesFillTheProgram(rewrite.data, lines), "every line's length matches");
    // The variables after the lines move with them, unchanged.
    const std::size_t variables = program.size() - header.Param1();
    Require(rewrite.data.size() - lines == variables &&
                std::equal(program.end() - static_cast<std::ptrdiff_t>(variables), program.end(),
                           rewrite.data.end() - static_cast<std::ptrdiff_t>(variables)),
            "the variables follow the lines unchanged");
    Require(!rewrite.log.empty(), "every change is logged");
}

// A TAP file parsed here, apart from the reader: 2-byte lengths, low byte first, each
// followed by that many bytes, which are the flag, the data and the checksum.
struct TTapPart {
    std::uint8_t flag = 0;
    Bytes data;
    bool checksumHolds = false;
};

std::optional<std::vector<TTapPart>> ParseTap(const Bytes& file) {
    std::vector<TTapPart> parts;
    auto next = file.begin();
    while (next != file.end()) {
        if (file.end() - next < 2) return std::nullopt;
        const std::ptrdiff_t length = next[0] | next[1] << 8;
        next += 2;
        if (file.end() - next < length) return std::nullopt;
        const auto end = next + length;
        TTapPart part;
        if (length > 0) part.flag = *next;
        if (length > 1) {
            part.data.assign(next + 1, end - 1);
            std::uint8_t sum = 0;
            for (auto it = next; it != end; ++it) sum ^= *it;
            part.checksumHolds = sum == 0;
        }
        parts.push_back(std::move(part));
        next = end;
    }
    return parts;
}

void CheckAgainstOwnParse(const TTapeImage* tape, const Bytes& file) {
    const std::optional<std::vector<TTapPart>> parts = ParseTap(file);
    if (!parts || parts->empty()) {
        Require(tape == nullptr, "a file named .tap that is no TAP with blocks is refused");
        return;
    }
    Require(tape != nullptr, "a good TAP file is read");
    Require(tape->blocks.size() == parts->size(), "a TAP file's blocks are all listed");
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const TTapeBlock& block = tape->blocks[i];
        const TTapPart& part = (*parts)[i];
        Require(block.kind == TTapeBlockKind::StandardSpeed && block.positionInImage == i,
                "a TAP block is listed in its place at the ROM's speed");
        Require(block.flag == part.flag && block.data == part.data &&
                    block.checksumHolds == part.checksumHolds,
                "a TAP block's flag, data and checksum are its own");
    }
}

// A tape put on a cartridge is refused with a reason, or every file of it is whole there.
void CheckCartridge(const TTapeImage& tape) {
    TTapeCartridge cartridge;
    try {
        cartridge = CartridgeFromTape(tape, "fuzz");
    } catch (const TransferError& error) {
        Require(std::string(error.what()).size() > 0, "a refused tape says why");
        return;
    }
    Require(cartridge.image.sectors.size() == kTapeCartridgeSectors,
            "a tape's cartridge has its sectors");
    const TCartridgeCatalogue catalogue = ReadCatalogue(cartridge.image.sectors);
    Require(!catalogue.files.empty(), "a tape's cartridge holds files");
    for (const TCartridgeFile& file : catalogue.files) {
        Require(file.complete, "every file of a tape's cartridge is whole");
    }
}

// The names the file goes by: its extension alone decides how it is read.
constexpr std::array<const char*, 4> kTapeNames = {"x.tap", "x.tzx", "x.pzx", "X.TAP"};

void CheckTape(const Bytes& file, const char* name) {
    TTempDir dir;
    const std::string path = dir.Path(name);
    WriteBytes(path, file);
    TTapeImage tape;
    try {
        tape = ReadTapeImage(path);
    } catch (const TransferError& error) {
        Require(std::string(error.what()).rfind("Cannot read tape image \"", 0) == 0,
                "a refused tape says why");
        if (UpperExtension(path) == ".TAP") CheckAgainstOwnParse(nullptr, file);
        return;
    }
    if (UpperExtension(path) == ".TAP") CheckAgainstOwnParse(&tape, file);
    // The parts counted before reading include every block libspectrum read.
    const libspectrum_id_t type = UpperExtension(path) == ".TZX"   ? LIBSPECTRUM_ID_TAPE_TZX
                                  : UpperExtension(path) == ".PZX" ? LIBSPECTRUM_ID_TAPE_PZX
                                                                   : LIBSPECTRUM_ID_TAPE_TAP;
    Require(tape.blocks.empty() || tape.blocks.back().positionInImage < TapePartCount(type, file),
            "the blocks counted before reading are all the blocks read");
    std::size_t bytes = 0;
    for (const TTapeBlock& block : tape.blocks) bytes += block.data.size();
    Require(bytes <= file.size(), "every block lies within the file");
    const std::vector<TTapeRow> rows = TapeRows(tape);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TTapeRow& row = rows[i];
        if (!row.data.empty())
            Require(row.data.size() == row.length, "a row's length is its data's");
        if (row.sendable && !row.needsStartAddress) {
            Require(row.header.Length() == row.data.size(), "a sendable header gives its length");
        }
        if (row.sendable && !row.needsStartAddress && row.header.Type() == 0 &&
            row.header.Param1() <= row.data.size()) {
            CheckRewrite(row.header, row.data, CodeFollows(rows, i));
        }
    }
    CheckCartridge(tape);
}

}  // namespace

// The first byte: bit 0 chooses a tape file (0) or a bare program (1); for a tape file bits
// 1 and 2 choose its name, for a program the next two bytes give its lines' length, bit 1
// whether code follows it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t mode = input.TakeByte();
    if ((mode & 1) == 0) {
        CheckTape(input.TakeRest(), kTapeNames[(mode >> 1) & 3]);
        return 0;
    }
    const std::uint8_t low = input.TakeByte();
    const std::uint8_t high = input.TakeByte();
    const Bytes program = input.TakeRest();
    const std::size_t lines = std::min<std::size_t>(low + 256 * high, program.size());
    TBlockHeader header;
    MakeHeader(header, 0, kProgramStart, static_cast<std::uint16_t>(program.size()),
               static_cast<std::uint16_t>(lines), 10, '\0');
    if (program.size() <= kLongestBlockData) CheckRewrite(header, program, (mode & 2) != 0);
    return 0;
}
