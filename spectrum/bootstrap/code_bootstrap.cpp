/*
 * Builds the two blocks that make a Spectrum load and run machine code: a one-line BASIC program
 * and a block holding the code. The line is assembled from keyword tokens and ASCII text, each
 * number followed by its hidden binary form, then wrapped with its line number and length.
 * MakeHeader gives each block its header, and the loader comes first so that its LOAD takes the
 * second block.
 */
#include "code_bootstrap.h"

#include <string>

#include "errors.h"
#include "keyword_table.h"

namespace {

// The BASIC keywords the line is made of, and the mark that ends it.
constexpr std::uint8_t kClear = KeywordCode("CLEAR");
constexpr std::uint8_t kLoad = KeywordCode("LOAD");
constexpr std::uint8_t kCode = KeywordCode("CODE");
constexpr std::uint8_t kRandomize = KeywordCode("RANDOMIZE");
constexpr std::uint8_t kUsr = KeywordCode("USR");
constexpr std::uint8_t kEnter = 0x0D;
// The single line's number; it also goes into the program's header.
constexpr std::uint16_t kLine = 10;

// A number as BASIC stores it: its digits, then the hidden five-byte small integer.
void AddNumber(std::vector<std::uint8_t>& line, std::uint16_t value) {
    // For 32768 this appends the digits "32768", then the marker, 0, 0, the low byte 0x00, the
    // high byte 0x80 and 0.
    const std::string digits = std::to_string(value);
    line.insert(line.end(), digits.begin(), digits.end());
    line.insert(line.end(), {kNumberMarker, 0, 0, static_cast<std::uint8_t>(value & 0xFF),
                             static_cast<std::uint8_t>(value >> 8), 0});
}

void AddText(std::vector<std::uint8_t>& line, const std::string& text) {
    line.insert(line.end(), text.begin(), text.end());
}

}  // namespace

std::vector<TOutgoingBlock> BootstrapBlocks(std::uint16_t address,
                                            const std::vector<std::uint8_t>& code) {
    // Address 32768 with 40000 bytes throws, since 72768 is past 65536; the sum is taken in
    // size_t, so it cannot wrap.
    if (address <= kProgramStart + 256 || address + code.size() > 65536) {
        throw TransferError("Z80 code of " + std::to_string(code.size()) + " bytes cannot run at " +
                            std::to_string(address));
    }
    // 10 CLEAR address-1: LOAD *"b" CODE: RANDOMIZE USR address
    std::vector<std::uint8_t> text{kClear};
    // CLEAR sets the top of BASIC's memory just below the code; address is above kProgramStart +
    // 256, so address - 1 cannot wrap.
    AddNumber(text, static_cast<std::uint16_t>(address - 1));
    text.push_back(':');
    text.push_back(kLoad);
    AddText(text, "*\"b\"");
    text.push_back(kCode);
    text.push_back(':');
    text.push_back(kRandomize);
    text.push_back(kUsr);
    AddNumber(text, address);
    text.push_back(kEnter);
    // As BASIC stores a line, its number comes high byte first (0, 10) and its length low byte
    // first; the length counts the text including the closing 0x0D.
    std::vector<std::uint8_t> program{0, kLine, static_cast<std::uint8_t>(text.size() & 0xFF),
                                      static_cast<std::uint8_t>(text.size() >> 8)};
    program.insert(program.end(), text.begin(), text.end());

    // The whole line with its four-byte prefix, which is the program block's length.
    const auto programLength = static_cast<std::uint16_t>(program.size());
    TOutgoingBlock loader;
    MakeHeader(loader.header, 0, kProgramStart, programLength, programLength, kLine, 0);
    loader.data = std::move(program);
    TOutgoingBlock block;
    MakeHeader(block.header, 3, address, static_cast<std::uint16_t>(code.size()), kNoAutostart,
               kNoAutostart, 0);
    block.data = code;
    return {loader, block};
}
