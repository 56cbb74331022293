/*
 * Parses a 16-bit address from decimal or from hex with a prefix or suffix, and formats one as
 * four upper-case hex digits.
 */
#include "address_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    // The text must be longer than the prefix, so a bare "$" or "0x" is not taken as one and then
    // fails as digits; only the text is lowered, so start must be lower case.
    return text.size() > start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(b)) == a;
           });
}

}  // namespace

std::optional<std::uint16_t> ReadAddress(std::string_view text) {
    int base = 10;
    if (StartsWith(text, "0x")) {
        base = 16;
        text.remove_prefix(2);
    } else if (StartsWith(text, "$") || StartsWith(text, "#")) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        base = 16;
        text.remove_suffix(1);
    }
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        unsigned digit = 0;
        if (std::isdigit(u)) {
            digit = static_cast<unsigned>(u - '0');
        } else if (base == 16 && std::isxdigit(u)) {
            digit = static_cast<unsigned>(std::tolower(u) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * static_cast<unsigned>(base) + digit;
        // Checked after each digit, so "65536" is refused as soon as its last digit makes 65536.
        if (value > 0xFFFF) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::string Hex(unsigned value) {
    char text[8];
    // Masked to 16 bits: 32768 prints as "0x8000", 70000 as "0x1170".
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
    return text;
}
