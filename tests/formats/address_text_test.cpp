/*
 * Checks ReadAddress against a table of spellings. Decimal, "0x" or "0X", "$", "#" and a trailing
 * "h" or "H" give a 16-bit value. Empty text, values past 65535, a bare prefix, a sign, stray or
 * trailing characters and two notations at once give nothing.
 */
#include "address_text.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressTextTest, DecimalAndTheUsualHexNotationsAreRead) {
    // A leading zero is not a base: "08000" reads as decimal 8000, not 0x8000.
    const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
        {"32768", 32768},
        {"0", 0},
        {"65535", 65535},
        {"0x8000", 0x8000},
        {"0X8000", 0x8000},
        {"$8000", 0x8000},
        {"#8000", 0x8000},
        {"8000h", 0x8000},
        {"8000H", 0x8000},
        {"$ffff", 0xFFFF},
        {"0x00FF", 0xFF},
        {"08000", 8000},
        // Neither an address nor 16 bits.
        {"", std::nullopt},
        {"65536", std::nullopt},
        {"0x10000", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"h", std::nullopt},
        {"80zz", std::nullopt},
        {"-1", std::nullopt},
        {"8000 ", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x8000h", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ReadAddress(text), expected) << '"' << text << '"';
    }
}

}  // namespace
