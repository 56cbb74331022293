#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The stream the snapshot loader's first stage reads (spectrum/snapshot_loader.asm), in
// parts: each goes through the Interface 1 ROM's byte input, or, when the load uses the
// fast receiver (spectrum/fast_receiver.asm), partly at the receiver's speed.

// An address or count in the stream: low byte first.
void PutWord(std::vector<std::uint8_t>& out, unsigned value);

// The fast receiver's speeds, fastest first: the send tries the next when one fails.
inline constexpr std::array<int, 2> kFastSpeeds = {57600, 38400};

// What the fast receiver may take instead of a part's bytes at the ROM's pace: bytes for
// address, then, at the ROM's pace again, what makes of them the RAM the part restores.
struct TFastStretch {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> then;
};

struct TStreamPart {
    std::vector<std::uint8_t> romPace;
    std::optional<TFastStretch> fast;
};

// A part that restores bytes from address, packed; with fast, it may go through the fast
// receiver, packed where the loader can unpack them in place, else as they are.
TStreamPart ImagePart(std::uint16_t address, std::span<const std::uint8_t> bytes, bool fast);
// 128K paging: value goes to port 0x7FFD.
TStreamPart PagePart(std::uint8_t value);
// The end of the stream: a jump to address.
TStreamPart JumpPart(std::uint16_t address);

// At the ROM's pace, what starts the fast receiver on a stretch at baud (one of
// kFastSpeeds).
std::vector<std::uint8_t> FastOpening(const TFastStretch& stretch, int baud);
// At the ROM's pace, what finishes a part once the fast receiver has taken the first taken
// bytes of its stretch and given up on the rest (all of them: what follows the stretch).
std::vector<std::uint8_t> RomPaceRest(const TFastStretch& stretch, std::size_t taken);
