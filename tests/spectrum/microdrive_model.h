#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "cartridge_image.h"
#include "z80_machine.h"

// A microdrive with a cartridge in it, as the Interface 1's ports show it to the Z80: the tape
// loop moves with time while the motor runs, one turn in turnTStates. What is on the tape is
// blocks, each a 12-byte preamble and its bytes, with gaps between them; a cartridge image
// is laid out as FORMAT leaves one: every sector a header block of 15 bytes, a short gap,
// and a record block of 528. Port 0xEF gives the gap (bit 2 set), the sync (bit 1 clear
// once a preamble has passed) and the write-protect tab (bit 0 clear); port 0xE7 holds the
// Z80 until the next byte has passed the head and gives it. Written to port 0xEF, bit 3
// clear runs the erase head (what passes it is wiped) and bit 2 clear the write head: bytes
// then written to port 0xE7 go onto the tape one after another, each holding the Z80 until
// it is written, and become a block when writing stops. A write-protected cartridge takes
// no erase and no write.
class TMicrodriveModel {
  public:
    static constexpr std::uint64_t kByteTStates = 233;         // about 15 KB/s
    static constexpr std::uint64_t kTurnTStates = 28'000'000;  // 8 s at 3.5 MHz

    TMicrodriveModel(const TCartridgeImage& cartridge, TZ80Machine& machine,
                     std::uint64_t turnTStates = kTurnTStates);

    // Answers the machine's port reads (the BREAK keys are never down) and writes.
    std::uint8_t ReadPort(std::uint16_t port);
    void WritePort(std::uint16_t port, std::uint8_t value);
    void Motor(bool on);

    // Decides, for each pass of a sector's data under the head, whether its bytes come off
    // the tape spoilt: (sector number, turn counted from 0) -> spoilt.
    std::function<bool(int number, std::uint64_t turn)> spoilt;
    // Decides the same for a sector's header.
    std::function<bool(int number, std::uint64_t turn)> headerSpoilt;

    // Where the tape has got to, in T-states of motor time, and how long a turn lasts.
    std::uint64_t TapeTime() const;
    std::uint64_t TurnTStates() const { return turn_; }
    // The sectors on the tape now, in the order they pass from the start of the loop: each
    // header block with the record block after it (a sector whose record is missing or
    // spoilt keeps what it has), for tests to compare with what was meant to be written.
    std::vector<TSector> Sectors() const;
    // Blocks written whose preamble was not ten 0 and two FF: the head never syncs on them.
    int unsyncedWrites = 0;

  private:
    struct TBlock {
        std::uint64_t preambleStart = 0;  // within the turn
        std::vector<std::uint8_t> bytes;
        bool synced = true;
        int number = 0;  // the sector's number: a header's own, a record's header's
        bool header = false;
        std::uint64_t DataStart() const { return preambleStart + 12 * kByteTStates; }
        std::uint64_t End() const { return DataStart() + bytes.size() * kByteTStates; }
    };
    // The block whose data is under or next to come under the head at the tape time, with
    // the tape time its preamble starts; none when the tape is blank.
    const TBlock* Next(std::uint64_t now, std::uint64_t& preambleAt) const;
    std::uint8_t ByteAt(const TBlock& block, std::size_t index, std::uint64_t turn) const;
    // Wipes what passed the erase head since it was last looked at.
    void Erase(std::uint64_t until);
    void Wipe(std::uint64_t from, std::uint64_t to);
    void FinishWrite();

    bool writeProtected_;
    TZ80Machine& machine_;
    std::map<std::uint64_t, TBlock> blocks_;  // by preamble start
    std::uint64_t turn_;
    bool running_ = false;
    std::uint64_t tapeBefore_ = 0;  // motor time before the motor last started
    std::uint64_t startedAt_ = 0;   // machine time when it last started
    bool erasing_ = false;
    std::uint64_t erasedUntil_ = 0;  // tape time
    bool writing_ = false;
    std::uint64_t writeStart_ = 0;  // tape time of the first byte written
    std::vector<std::uint8_t> written_;
};
