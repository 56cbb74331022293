/*
 * Turns a tape's blocks into the rows of a block list, pairing each standard header with its data
 * block and marking what can be sent over the serial line. TapeRows walks the blocks once. At a
 * standard header it looks past any sound blocks for the data block, and when Mismatch finds
 * nothing wrong, that block is marked as paired so the walk skips it. Every other block becomes a
 * row of its own through LoneRow. CodeFollows then inspects the finished rows.
 */
#include "tape_rows.h"

#include <algorithm>

#include "tape_header.h"

namespace {

// An autostart line of 32768 or more means the program was saved without LINE.
constexpr std::uint16_t kFirstNoAutostart = 32768;

// CodeFollows compares each row's kind against this text.
const char* const kProgramKind = "Program";
const char* const kHeaderlessKind = "Headerless";

std::string KindOf(const TBlockHeader& header) {
    switch (header.Type()) {
        case 0:
            return kProgramKind;
        case 1:
            return "Number array";
        case 2:
            return "Character array";
        default:
            return header.IsScreen() ? "Screen" : "Bytes";
    }
}

bool IsStandardHeader(const TTapeBlock& block) {
    // Checksum, header flag, header size and a type of 0 to 3 must all hold; if any one fails, the
    // block becomes a lone row.
    return block.kind == TTapeBlockKind::StandardSpeed && block.checksumHolds &&
           block.flag == kTapeHeaderFlag && block.data.size() == kTapeHeaderSize &&
           block.data[0] <= 3;
}

// The row of a standard header, before it knows whether its data follows.
TTapeRow HeaderRow(const TTapeBlock& block) {
    TTapeHeader tapeHeader;
    // This copy relies on IsStandardHeader having checked data.size().
    std::copy(block.data.begin(), block.data.end(), tapeHeader.begin());
    TTapeRow row;
    row.header = InterfaceHeaderFromTape(tapeHeader);
    row.kind = KindOf(row.header);
    row.name = TapeHeaderName(tapeHeader);
    row.length = row.header.Length();
    if (row.header.Type() == 0 && row.header.Param2() < kFirstNoAutostart) {
        row.autostartLine = row.header.Param2();
    } else if (row.header.Type() == 3) {
        row.startAddress = row.header.Start();
    }
    return row;
}

// Why the block after a header is not its data; empty when it is.
std::string Mismatch(const TTapeRow& headerRow, const TTapeBlock* next) {
    // The checks run in order (missing, checksum, length), and the first one that fails gives the
    // reason; a block at the wrong speed, with a non-data flag or that is itself a header counts
    // as missing.
    if (next == nullptr || next->kind != TTapeBlockKind::StandardSpeed ||
        next->flag != kTapeDataFlag || IsStandardHeader(*next)) {
        return "its data block is missing";
    }
    if (!next->checksumHolds) return "its data block has a bad checksum";
    // For example, a header announcing 6912 bytes followed by 6900 gives "its data block holds
    // 6900 bytes, not 6912".
    if (next->data.size() != headerRow.length) {
        return "its data block holds " + std::to_string(next->data.size()) + " bytes, not " +
               std::to_string(headerRow.length);
    }
    return "";
}

// A block that no header announces: bytes for the tape's own loader, or sound.
TTapeRow LoneRow(const TTapeBlock& block) {
    TTapeRow row;
    row.length = block.data.size();
    switch (block.kind) {
        case TTapeBlockKind::SoundOnly:
            row.kind = block.blockName;
            row.reason = "sound only: no bytes to send";
            return row;
        case TTapeBlockKind::TurboSpeed:
        case TTapeBlockKind::PureData:
            row.kind = block.blockName;
            row.reason = "not at the ROM's speed: only the tape's own loader reads it";
            return row;
        case TTapeBlockKind::StandardSpeed:
            break;
    }
    row.kind = kHeaderlessKind;
    // Headerless bytes longer than kLongestBlockData cannot go as one block, so the row is not
    // sendable.
    if (row.length > kLongestBlockData) {
        row.reason = "longer than one block can carry";
        return row;
    }
    row.sendable = true;
    row.needsStartAddress = true;
    row.data = block.data;
    // Both headerless outcomes are sendable but never ticked by default, so reason is always set.
    row.reason = block.checksumHolds ? "no header: a machine-code loader reads it" : "bad checksum";
    return row;
}

}  // namespace

std::vector<TTapeRow> TapeRows(const TTapeImage& tape) {
    const std::vector<TTapeBlock>& blocks = tape.blocks;
    std::vector<TTapeRow> rows;
    // Marks data blocks already taken by a header, so they do not also become lone rows.
    std::vector<bool> paired(blocks.size(), false);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (paired[i]) continue;
        if (!IsStandardHeader(blocks[i])) {
            rows.push_back(LoneRow(blocks[i]));
            continue;
        }
        TTapeRow row = HeaderRow(blocks[i]);
        // Sound between a header and its data is only more tone on the tape.
        std::size_t next = i + 1;
        while (next < blocks.size() && blocks[next].kind == TTapeBlockKind::SoundOnly) ++next;
        // When only sound follows the header, data is null and Mismatch reports the data block as
        // missing.
        const TTapeBlock* data = next < blocks.size() ? &blocks[next] : nullptr;
        row.reason = Mismatch(row, data);
        if (row.reason.empty()) {
            // Only a matched data block is paired; an unmatched one later becomes a lone row of
            // its own.
            paired[next] = true;
            row.data = data->data;
            row.sendable = true;
            row.tickedByDefault = true;
        }
        rows.push_back(row);
    }
    // Numbering after the walk keeps the numbers continuous, because paired data blocks make no
    // rows.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].number = static_cast<int>(i) + 1;
    return rows;
}

// programRow must be less than rows.size(). Rows of length 0 and Program rows do not count as
// code.
bool CodeFollows(const std::vector<TTapeRow>& rows, std::size_t programRow) {
    return std::any_of(
        rows.begin() + static_cast<std::ptrdiff_t>(programRow) + 1, rows.end(),
        [](const TTapeRow& row) { return row.length > 0 && row.kind != kProgramKind; });
}
