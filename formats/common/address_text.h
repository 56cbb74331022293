#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An address as a Spectrum user writes it: decimal (32768) or hex in any of the usual
// notations (0x8000, $8000, #8000, 8000h; either case). Nothing when the text is not one
// of these or the value does not fit in 16 bits.
std::optional<std::uint16_t> ReadAddress(std::string_view text);

// How ReadAddress wants an address written, for the message that refuses one.
inline constexpr char kAddressForms[] =
    "a number from 0 to 65535, in decimal or in hex as 0x8000, $8000, #8000 or 8000h";

// An address as every dialog and log line writes it beside decimals: 0x8000.
std::string Hex(unsigned value);
