#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_header.h"

// The streams that SAVE *"b" sends: nine header bytes taken from the Interface 1's own
// variables, then the data, nothing else. Each builder throws TBlockError when the data
// cannot be such a block.
using TBytes = std::vector<std::uint8_t>;

enum class TArrayKind { Numbers, Characters };

// SAVE *"b" CODE start,length.
TBytes CodeStream(const TBytes& data, std::uint16_t start);
// SAVE *"b" SCREEN$: exactly the 6912-byte display file.
TBytes ScreenStream(const TBytes& data);
// SAVE *"b" [LINE line]: data is the program lines followed by the variables.
TBytes ProgramStream(const TBytes& data, std::uint16_t line, std::uint16_t start = kProgramStart);
// SAVE *"b" DATA name() or DATA name$(): start is where the array lies in memory.
TBytes ArrayStream(const TBytes& data, TArrayKind kind, char name, std::uint16_t start);

// The length of the program lines at the front of a program block: lines begin with a
// line number below 16384 (first byte below 40h); variables always begin at 40h or above.
std::size_t ProgramLinesLength(const TBytes& data);

// "type 3 (code), length 256, start 32768, param1 65535, param2 65535".
std::string DescribeHeader(const TBlockHeader& header);
// "03 00 01 00 80 FF FF FF FF".
std::string HexBytes(const std::uint8_t* bytes, std::size_t count);
