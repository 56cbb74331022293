#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a block of a tape image is played, which decides whether the ROM's LOAD could read it.
enum class TTapeBlockKind {
    StandardSpeed,  // the ROM's own timing: what LOAD "" reads
    TurboSpeed,     // bytes at the timing of the tape's own loader
    PureData,       // bytes with no pilot tone, for the tape's own loader
    SoundOnly,      // tones, pulses or recordings: no bytes the Interface 1 could take
};

// One block of a tape image that carries bytes or sound. Control blocks (pauses, groups,
// loops, jumps, stops) and text blocks are not blocks of this list.
struct TTapeBlock {
    TTapeBlockKind kind = TTapeBlockKind::StandardSpeed;
    // The block's own name, for the list: "Standard speed data", "Pure tone" ...
    std::string blockName;
    // Where the block lies: its place among all the blocks of the image, control and text
    // blocks included, counted from 0 as tzxlist counts them. The reader underneath does
    // not tell byte offsets in the file.
    std::size_t positionInImage = 0;
    // The bytes as a loader reads them: the flag (0 header, 255 data), the data, and the
    // checksum, which holds when the exclusive-or of all three is 0. A block of fewer than
    // two bytes has no checksum that could hold; a sound-only block has no bytes at all.
    std::uint8_t flag = 0;
    std::vector<std::uint8_t> data;
    bool checksumHolds = false;
};

struct TTapeImage {
    std::vector<TTapeBlock> blocks;
    // Text descriptions, messages and archive information, in the order of the image,
    // archive entries as "Title: Manic Miner".
    std::vector<std::string> notes;
};

// Reads a TAP, TZX or PZX image, as its extension (.tap, .tzx, .pzx) names it, whatever its
// bytes look like. A file that cannot be read as that throws TransferError
// "Cannot read tape image "<path>": <what is wrong>".
TTapeImage ReadTapeImage(const std::string& path);

// The tape at path written again as a TAP image, or as a TZX image (signature included).
// A TAP image keeps only blocks at the ROM's speed: a tape holding others is refused, as is
// one that cannot be read, with TransferError.
std::vector<std::uint8_t> RewriteTapeImage(const std::string& path, bool tzx);
