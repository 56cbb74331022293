// The hidden number forms against the 48K ROM's own reading of the same literals: its
// DEC_TO_FP routine run on libz80ex, its calculator and all, over a few thousand literals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "keyword_table.h"
#include "number_literal.h"
#include "spectrum_roms.h"
#include "z80_machine.h"

namespace {

// The ROM's DEC_TO_FP entry, where each reading starts.
constexpr std::uint16_t kDecimalToFloating = 0x2C9B;
// The RST 8 error restart: every ROM report passes through it, so trapping it catches any refusal.
constexpr std::uint16_t kErrorRestart = 0x0008;
// A return address pushed before the run; reaching it ends the run, and the error trap jumps to it
// too.
constexpr std::uint16_t kReturnMark = 0xFFF0;
constexpr std::uint16_t kLiteralAt = 0x8000;
// The calculator stack starts here, apart from the literal at 0x8000 and above the ROM.
constexpr std::uint16_t kCalculatorStack = 0x9000;

// What the ROM made of a literal: its form and where its pointer stopped, or its report.
struct TRomReading {
    bool refused = false;
    TSpectrumNumber::TForm form{};
    // Offset into the literal where the next character starts once the spaces after the number are
    // passed over.
    std::size_t end = 0;
};

class TRomNumberReader {
  public:
    // Up to 16384 bytes of 48.rom go into low memory. The trap marks the reading as refused and
    // jumps to the return mark, so a report ends the run instead of entering the ROM's error
    // handling.
    explicit TRomNumberReader(const std::string& romFolder) {
        std::ifstream rom(romFolder + "/48.rom", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(rom)), {});
        for (std::size_t i = 0; i < bytes.size() && i < 16384; ++i) {
            machine_.memory[i] = static_cast<std::uint8_t>(bytes[i]);
        }
        machine_.Trap(kErrorRestart, [this] {
            refused_ = true;
            machine_.Set(regPC, kReturnMark);
        });
    }

    // Sets up just what DEC_TO_FP needs and runs it: CH_ADD points at the literal, the calculator
    // stack is empty, and A holds the literal's first byte as its current character. Every literal
    // needs at least one byte, which even a bare BIN has.
    TRomReading Read(const std::vector<std::uint8_t>& literal) {
        auto& memory = machine_.memory;
        std::copy(literal.begin(), literal.end(), memory.begin() + kLiteralAt);
        // A 13, ENTER, ends the literal as it would end a BASIC line, so the ROM stops there.
        memory[kLiteralAt + literal.size()] = 13;
        SetWord(0x5C5D, kLiteralAt);        // CH_ADD
        SetWord(0x5C63, kCalculatorStack);  // STKBOT
        SetWord(0x5C65, kCalculatorStack);  // STKEND
        SetWord(0x5C68, 0x5C92);            // MEM: the calculator's memory at MEMBOT
        // IY must point at ERR_NR, 0x5C3A, because the ROM reaches the system variables through
        // it.
        machine_.Set(regIY, 0x5C3A);
        machine_.Set(regSP, 0xFF00);
        machine_.Set(regAF, static_cast<std::uint16_t>(literal[0] << 8));
        machine_.Push(kReturnMark);
        machine_.Set(regPC, kDecimalToFloating);
        refused_ = false;
        // The step limit stops a ROM that never reaches the return mark instead of letting it run
        // forever.
        EXPECT_TRUE(machine_.RunUntil(kReturnMark, 50'000'000));
        TRomReading reading;
        reading.refused = refused_;
        // The number is the five bytes just below STKEND, the calculator stack's top entry; after
        // a refusal they are not looked at.
        const std::uint16_t top = Word(0x5C65) - 5;
        std::copy(memory.begin() + top, memory.begin() + top + 5, reading.form.begin());
        // The form goes where the ROM's next look (passing over spaces) finds the line going on.
        std::size_t end = Word(0x5C5D) - kLiteralAt;
        while (end < literal.size() && literal[end] == ' ') ++end;
        reading.end = end;
        return reading;
    }

  private:
    TZ80Machine machine_;
    bool refused_ = false;

    // Words are stored low byte first, as the Z80 keeps them.
    void SetWord(std::uint16_t at, std::uint16_t value) {
        machine_.memory[at] = static_cast<std::uint8_t>(value & 0xFF);
        machine_.memory[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint16_t Word(std::uint16_t at) const {
        return static_cast<std::uint16_t>(machine_.memory[at] + 256 * machine_.memory[at + 1]);
    }
};

// Copies text into bytes unchanged, one per character.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Literals of every shape: whole numbers around the short form's limit, fractions with many
// digits, exponents both ways, spaces where the ROM passes over them, BIN.
std::vector<std::vector<std::uint8_t>> Literals() {
    std::vector<std::vector<std::uint8_t>> literals;
    for (const char* text : {"0",
                             "1",
                             "9",
                             "10",
                             "255",
                             "256",
                             "1000",
                             "32767",
                             "32768",
                             "65535",
                             "65536",
                             "65537",
                             "99999",
                             "100000",
                             "123456789",
                             "4294967295",
                             "4294967296",
                             "0.5",
                             ".1",
                             ".5",
                             "3.14159",
                             "1e10",
                             "1E-5",
                             "1e38",
                             "1e-38",
                             "1.7e38",
                             "1e39",
                             "2e-39",
                             "1e-50",
                             "1e",
                             "1e+",
                             "1e+3",
                             "1.",
                             "1.e2",
                             "5.5",
                             ".",
                             ".e1",
                             "0.1",
                             "0.2",
                             "0.3",
                             "0.7",
                             "0.9999999999",
                             "123.456",
                             "1 2",
                             "1. 5",
                             "1.5 e2",
                             "1.5e 2",
                             "1e 2",
                             "1e- 2",
                             "2 ",
                             "7e0",
                             "1e127",
                             "1e128",
                             "1e300",
                             "000123",
                             "0.000001",
                             "65535.5",
                             "6553.6e1",
                             "12345678901234567890"}) {
        literals.push_back(Bytes(text));
    }
    // A BIN literal is the keyword's token byte followed by digits: "" is BIN alone, " 1 0" has
    // spaces, and "102" holds a digit that is not binary.
    const std::uint8_t bin = KeywordCode("BIN");
    for (const char* digits : {"", "0", "1", "101", "11111111", "1111111111111111",
                               "11111111111111111", " 1 0", "102"}) {
        std::vector<std::uint8_t> literal{bin};
        const std::vector<std::uint8_t> rest = Bytes(digits);
        literal.insert(literal.end(), rest.begin(), rest.end());
        literals.push_back(literal);
    }
    // A fixed seed makes the same random literals on every run, so a failure can be repeated.
    std::mt19937 random(26);
    const auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    // 3000 literals of one to six whole digits; half get a fraction of one to nine digits and
    // about a third an exponent from 0 to 39 with either sign.
    for (int i = 0; i < 3000; ++i) {
        std::string text = digits(1 + static_cast<int>(random() % 6));
        if (random() % 2) text += "." + digits(1 + static_cast<int>(random() % 9));
        if (random() % 3 == 0) {
            text += (random() % 2 ? "e-" : "e") + std::to_string(random() % 40);
        }
        literals.push_back(Bytes(text));
    }
    // 2000 whole numbers below 140000, many of them above 65535.
    for (int i = 0; i < 2000; ++i) literals.push_back(Bytes(std::to_string(random() % 140000)));
    return literals;
}

// Bytes of 128 and above are tokens and only BIN is ever used, so each is shown as "BIN" in the
// trace.
std::string Shown(const std::vector<std::uint8_t>& literal) {
    std::string text;
    for (const std::uint8_t c : literal)
        text += c >= 128 ? std::string("BIN") : std::string(1, static_cast<char>(c));
    return text;
}

TEST(NumberFormAgainstRom, EveryLiteralReadsAsTheRomReadsIt) {
    std::string missing;
    // An empty folder means 48.rom was not found; missing then says why, and the test is skipped
    // rather than failed.
    const std::string roms = RomFolder({"48.rom"}, missing);
    if (roms.empty()) GTEST_SKIP() << missing;
    TRomNumberReader rom(roms);
    int compared = 0;
    int differing = 0;
    for (const std::vector<std::uint8_t>& literal : Literals()) {
        // The ROM reads each literal first, so its reading is there whether ours succeeds or
        // throws.
        const TRomReading expected = rom.Read(literal);
        SCOPED_TRACE(Shown(literal));
        try {
            // Our reader throws std::runtime_error where it refuses a literal; in that case only
            // the ROM's refusal is checked, below.
            const TNumberLiteral ours = ReadNumberLiteral(literal, 0);
            EXPECT_FALSE(expected.refused) << "the ROM refuses it";
            if (!expected.refused) {
                EXPECT_EQ(ours.form, expected.form);
            }
            EXPECT_EQ(ours.formAt, expected.end);
            // The bools add as 0 or 1, so each literal read differently in any way counts once.
            differing +=
                expected.refused || ours.form != expected.form || ours.formAt != expected.end;
        } catch (const std::runtime_error& refusal) {
            EXPECT_TRUE(expected.refused) << "ours refuses it: " << refusal.what();
            differing += !expected.refused;
        }
        ++compared;
        // At ten differing literals the test stops, which keeps a broken reader from printing
        // thousands of failures.
        ASSERT_LT(differing, 10) << "stopped after ten literals read differently";
    }
    std::printf("%d literals read alike by the 48K ROM and the tokeniser\n", compared);
}

}  // namespace
