// Harness: the tape reader on any file, and the loader rewrite on any program. The reader
// either refuses the file with a message or lists blocks that lie within it; the rewrite
// gives a well-formed program whatever it is handed.
#include <algorithm>

#include "errors.h"
#include "fuzz_check.h"
#include "loader_rewrite.h"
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

void CheckTape(const Bytes& file) {
    TTempDir dir;
    const std::string path = dir.Path("x.tzx");
    WriteBytes(path, file);
    TTapeImage tape;
    try {
        tape = ReadTapeImage(path);
    } catch (const TransferError& error) {
        Require(std::string(error.what()).rfind("Cannot read tape image \"", 0) == 0,
                "a refused tape says why");
        return;
    }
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
}

}  // namespace

// The first byte: bit 0 chooses a tape file (0) or a bare program (1); for a program the
// next two bytes give its lines' length, bit 1 whether code follows it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t mode = input.TakeByte();
    if ((mode & 1) == 0) {
        CheckTape(input.TakeRest());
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
