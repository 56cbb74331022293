#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The Spectrum's display file: where it lies and how long it is.
inline constexpr std::uint16_t kScreenStart = 16384;
inline constexpr std::uint16_t kScreenLength = 6912;
// Where BASIC starts when an Interface 1 is fitted (its channel data sits below).
inline constexpr std::uint16_t kProgramStart = 23813;
// A program saved without LINE, and the unused fields of CODE and SCREEN$ headers.
inline constexpr std::uint16_t kNoAutostart = 65535;
// The most data one block can carry: its length is a 16-bit number.
inline constexpr std::size_t kLongestBlockData = 65535;

// The 9-byte Interface 1 block header that opens every stream and snapshot file.
// Two-byte fields are unsigned 16-bit, low byte first.
struct TBlockHeader {
    static constexpr int kSize = 9;
    std::array<std::uint8_t, kSize> bytes{};

    std::uint16_t Word(int offset) const {
        return static_cast<std::uint16_t>(bytes[offset] + 256 * bytes[offset + 1]);
    }
    void SetWord(int offset, std::uint16_t value) {
        bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint8_t Type() const { return bytes[0]; }
    std::uint16_t Length() const { return Word(1); }
    std::uint16_t Start() const { return Word(3); }
    std::uint16_t Param1() const { return Word(5); }
    std::uint16_t Param2() const { return Word(7); }

    // Type 3, 6912 bytes at 16384: the Spectrum's display file.
    bool IsScreen() const {
        return Type() == 3 && Length() == kScreenLength && Start() == kScreenStart;
    }
};

// The kind of block a header type stands for: "program", "number array", "character array",
// "code", or "unknown".
const char* BlockTypeName(std::uint8_t type);

void MakeHeader(TBlockHeader& header, std::uint8_t type, std::uint16_t start, std::uint16_t length,
                std::uint16_t param1, std::uint16_t param2, char name);
