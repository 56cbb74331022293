#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_header.h"

// The one writer of TAP and TZX blocks: every image Dazov makes is built from these.

// The TZX signature, its end-of-text mark and version 1.20; a TAP image has none.
inline constexpr std::array<std::uint8_t, 10> kTzxSignature = {'Z', 'X', 'T', 'a', 'p',
                                                               'e', '!', 26,  1,   20};

void AddTzxSignature(std::vector<std::uint8_t>& out);

// Everything of a block before its data bytes: for TZX the standard speed block's ID and
// its pause of 1000 ms, then the length (the data's, plus flag and checksum) and the flag.
void AddBlockStart(std::vector<std::uint8_t>& out, std::uint8_t flag, std::size_t dataLength,
                   bool tzx);

// A whole block: its start, the data and the checksum.
void AddBlock(std::vector<std::uint8_t>& out, std::uint8_t flag,
              const std::vector<std::uint8_t>& data, bool tzx);

// A standard tape header's data for the block the Interface 1 header describes, named
// name (padded with spaces or cut to ten characters).
std::vector<std::uint8_t> TapeHeaderData(const TBlockHeader& header, std::string name);
