/*
 * Builds TZX test tapes around a BASIC line and the assembled table loader. Each builder call
 * appends a table entry (a kind byte, then a flag or value, plus address and length for loads),
 * and load calls also keep the tape block they read. WriteLoaderTape runs zmakebas and pasmo in a
 * temporary directory, reads two addresses from pasmo's symbol file, and writes the BASIC, a code
 * header, the code with its table, then the builder's blocks as one image.
 */
#include "loader_tapes.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "external_tools.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The loader's turbo timing, in T-states: pilot, the two sync pulses, a 0 and a 1 bit's.
Bytes TurboBlock(std::uint8_t flag, const Bytes& data) {
    const Bytes bytes = LoaderBytes(flag, data);
    Bytes out{0x11};
    for (unsigned pulse : {1600, 500, 550, 570, 1140, 4000}) PutWord(out, pulse);
    // After the five pulse lengths and the pilot's 4000 pulses come the used bits of the last byte
    // (all 8), a 1000 ms pause and the three-byte data length, low word first.
    out.push_back(8);
    PutWord(out, 1000);
    PutWord(out, static_cast<unsigned>(bytes.size() & 0xFFFF));
    out.push_back(static_cast<std::uint8_t>(bytes.size() >> 16));
    return Concat({out, bytes});
}

void Run(const std::string& command) {
    const TCommandResult result = RunCommand(command);
    if (result.status != 0) throw std::runtime_error(command + " failed: " + result.output);
}

// Takes the first line naming name with EQU and a hex value ending in H; "finish EQU 08012H" gives
// 0x8012. Throws when none matches.
std::uint16_t Symbol(const std::string& symbols, const std::string& name) {
    // pasmo's lines read "NAME EQU 0ABCDH"; read word by word, as std::regex trips GCC 12's
    // uninitialised-use warning in the sanitizer build.
    std::istringstream lines(symbols);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string label, equ, value;
        if (words >> label >> equ >> value && label == name && equ == "EQU" && value.size() > 1 &&
            value.back() == 'H') {
            value.pop_back();
            return static_cast<std::uint16_t>(std::stoul(value, nullptr, 16));
        }
    }
    throw std::runtime_error("pasmo gave no address for " + name);
}

// The blocks of a TAP image as TZX standard-speed blocks.
std::vector<Bytes> TapAsTzx(const Bytes& tap) {
    std::vector<Bytes> blocks;
    // Each TAP record is a two-byte little-endian length then that many bytes; each becomes a 0x10
    // block with a 1000 ms pause and the record copied whole.
    for (std::size_t at = 0; at + 2 <= tap.size();) {
        const std::size_t length = tap[at] | tap[at + 1] << 8;
        Bytes block{0x10};
        PutWord(block, 1000);
        block.insert(block.end(), tap.begin() + static_cast<std::ptrdiff_t>(at),
                     tap.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        blocks.push_back(block);
        at += 2 + length;
    }
    return blocks;
}

}  // namespace

TLoaderTapeBuilder& TLoaderTapeBuilder::RomLoad(std::uint8_t flag, std::uint16_t address,
                                                const Bytes& data) {
    // A ROM load's entry is six bytes: kind 0, flag, address, length; tape blocks stay in the
    // order of the load calls.
    table_.insert(table_.end(), {0, flag});
    PutWord(table_, address);
    PutWord(table_, static_cast<unsigned>(data.size()));
    blocks_.push_back(TzxStandard(flag, data));
    ++loads_;
    return *this;
}

TLoaderTapeBuilder& TLoaderTapeBuilder::TurboLoad(std::uint8_t flag, std::uint16_t address,
                                                  const Bytes& data) {
    table_.insert(table_.end(), {1, flag});
    PutWord(table_, address);
    PutWord(table_, static_cast<unsigned>(data.size()));
    blocks_.push_back(TurboBlock(flag, data));
    ++loads_;
    return *this;
}

TLoaderTapeBuilder& TLoaderTapeBuilder::Page(std::uint8_t value) {
    // Page and Wait add only two-byte entries, with no tape block and no count in loads.
    table_.insert(table_.end(), {2, value});
    return *this;
}

TLoaderTapeBuilder& TLoaderTapeBuilder::Wait(std::uint8_t halfSeconds) {
    table_.insert(table_.end(), {3, halfSeconds});
    return *this;
}

TLoaderTapeBuilder& TLoaderTapeBuilder::TapeOnly(const Bytes& tzxBlock) {
    blocks_.push_back(tzxBlock);
    return *this;
}

TLoaderTape WriteLoaderTape(const std::string& path, const TLoaderTapeBuilder& builder) {
    TTempDir work;
    // The line loads the next CODE block and calls 32768, the address the code header below gives.
    std::ofstream(work.Path("loader.bas"))
        << "10 CLEAR 32767: LOAD \"\" CODE : RANDOMIZE USR 32768\n";
    Run("zmakebas -a 10 -n loader -o " + Quoted(work.Path("loader.tap")) + " " +
        Quoted(work.Path("loader.bas")));
    Run("pasmo --bin " + Quoted(DAZOV_TABLE_LOADER) + " " + Quoted(work.Path("code.bin")) + " " +
        Quoted(work.Path("code.sym")));
    std::ifstream symbolFile(work.Path("code.sym"));
    const std::string symbols{std::istreambuf_iterator<char>(symbolFile), {}};
    TLoaderTape tape{path, Symbol(symbols, "finish"), Symbol(symbols, "results"), builder.Loads()};
    // The table follows the assembled code directly, then a single 0xFF byte, all in one CODE
    // block.
    const Bytes code = Concat({ReadBytes(work.Path("code.bin")), builder.Table(), Bytes{0xFF}});
    std::vector<Bytes> blocks = TapAsTzx(ReadBytes(work.Path("loader.tap")));
    blocks.push_back(TzxStandard(
        0, TapeHeaderData(3, "code", static_cast<std::uint16_t>(code.size()), 32768, 32768)));
    blocks.push_back(TzxStandard(0xFF, code));
    blocks.insert(blocks.end(), builder.Blocks().begin(), builder.Blocks().end());
    Bytes image = TzxImage({});
    for (const Bytes& block : blocks) image = Concat({image, block});
    WriteBytes(path, image);
    return tape;
}

Bytes SampleData(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Every seventh byte, from i = 0, comes from the seeded generator, the rest are i times
        // seed truncated, so a size and seed always give the same bytes; seed 3 gives byte 1 as 3
        // and byte 2 as 6.
        data[i] =
            i % 7 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i * seed);
    }
    return data;
}
