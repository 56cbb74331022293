/*
 * Builds the two blocks that start a machine-code program over LOAD *"b". The first is a one-line
 * BASIC program in the ROM's tokenised form that autostarts at that line. The second is the code
 * itself as a CODE block.
 */
#include "code_bootstrap.h"

#include <string>

#include "errors.h"

namespace {

constexpr std::uint16_t kLowestAddress = 24000;
constexpr std::uint16_t kAutostartLine = 10;

// Tokens of the 48K ROM's BASIC.
constexpr std::uint8_t kClear = 0xFD, kVal = 0xB0, kLoad = 0xEF, kCode = 0xAF, kRandomize = 0xF9,
                       kUsr = 0xC0, kQuote = 0x22, kColon = 0x3A, kEndOfLine = 0x0D;

// A number as VAL "digits", which needs no hidden binary form after it.
void AddNumber(std::vector<std::uint8_t>& line, unsigned number) {
    line.push_back(kVal);
    line.push_back(kQuote);
    for (char digit : std::to_string(number)) line.push_back(static_cast<std::uint8_t>(digit));
    line.push_back(kQuote);
}

}  // namespace

std::vector<TOutgoingBlock> CodeBootstrap(std::uint16_t address,
                                          std::span<const std::uint8_t> code) {
    // The sum is computed in size_t, so code reaching exactly the top, such as 1000 bytes at
    // 64536, is accepted and anything longer is refused.
    if (address < kLowestAddress || address + code.size() > 65536 || code.empty()) {
        throw TransferError("Code of " + std::to_string(code.size()) +
                            " bytes cannot be started at " + std::to_string(address));
    }
    // The line as the ROM keeps it: its number high byte first, its length, its text.
    std::vector<std::uint8_t> line = {0, kAutostartLine, 0, 0, kClear};
    AddNumber(line, address - 1u);
    for (std::uint8_t byte : {kColon, kLoad, std::uint8_t{'*'}, kQuote, std::uint8_t{'b'}, kQuote,
                              kCode, kColon, kRandomize, kUsr}) {
        line.push_back(byte);
    }
    AddNumber(line, address);
    line.push_back(kEndOfLine);
    // The length leaves out the four bytes of number and length but counts the ENTER. For address
    // 32768 the text is CLEAR, two VAL numbers of 8 bytes each, ten other bytes and ENTER: 28
    // bytes.
    const std::size_t textLength = line.size() - 4;
    line[2] = static_cast<std::uint8_t>(textLength);
    line[3] = static_cast<std::uint8_t>(textLength >> 8);

    TOutgoingBlock program;
    program.data = std::move(line);
    const auto length = static_cast<std::uint16_t>(program.data.size());
    MakeHeader(program.header, 0, kProgramStart, length, length, kAutostartLine, ' ');

    TOutgoingBlock loader;
    loader.data.assign(code.begin(), code.end());
    MakeHeader(loader.header, 3, address, static_cast<std::uint16_t>(code.size()), kNoAutostart,
               kNoAutostart, ' ');
    return {program, loader};
}
