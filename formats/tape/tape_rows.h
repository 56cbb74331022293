#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "block_header.h"
#include "tape_reader.h"

// One line of the tape's block list, and what a send of it puts on the line.
struct TTapeRow {
    int number = 0;  // 1, 2 ... in the order of the tape
    // "Program", "Number array", "Character array", "Bytes", "Screen", "Headerless", or
    // the block's own name for blocks a tape loader plays (turbo, pure data, sound).
    std::string kind;
    std::string name;                            // from the tape header; empty without one
    std::size_t length = 0;                      // data bytes, without flag and checksum
    std::optional<std::uint16_t> startAddress;   // Bytes and Screen
    std::optional<std::uint16_t> autostartLine;  // a Program saved with LINE
    // Can go over the serial line: a header with its data, or bytes the user may send as
    // Bytes at a start address (needsStartAddress).
    bool sendable = false;
    // Headerless bytes or a block with a bad checksum: header is empty, and the send
    // makes one with BytesHeaderAt from the start address the user gives.
    bool needsStartAddress = false;
    bool tickedByDefault = false;
    std::string reason;              // why the row is not ticked by default; empty when it is
    TBlockHeader header;             // what LOAD *"b" reads first (sendable rows)
    std::vector<std::uint8_t> data;  // the bytes that follow it
};

// Pairs each standard header (flag 0, 17 bytes, type 0-3, checksum holding) with the data
// block that follows it (flag 255, the header's length, checksum holding) into one
// sendable, ticked row; every other block carrying bytes or sound is a row of its own,
// not ticked, with the reason. Sound blocks between a header and its data do not break
// the pair.
std::vector<TTapeRow> TapeRows(const TTapeImage& tape);

// Whether any row after the given one carries bytes that are not a program: what a
// loader program without a tape LOAD would have to load by itself.
bool CodeFollows(const std::vector<TTapeRow>& rows, std::size_t programRow);
