#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cartridge_image.h"
#include "z80_machine.h"

// A microdrive with a cartridge in it, as the Interface 1's ports show it to the Z80: the tape
// loop moves with time while the motor runs, one turn in turnTStates; every sector passes as
// a gap, a preamble, its 15 header bytes, a short gap, a preamble and its 528 record bytes.
// Port 0xEF gives the gap (bit 2 set), the sync (bit 1 clear once the preamble has passed)
// and the write-protect tab (bit 0 clear); port 0xE7 holds the Z80 until the next byte has
// passed the head and gives it.
class TMicrodriveModel {
  public:
    TMicrodriveModel(const TCartridgeImage& cartridge, TZ80Machine& machine);

    // Answers the machine's port reads (the BREAK keys are never down).
    std::uint8_t ReadPort(std::uint16_t port);
    void Motor(bool on);

    // Decides, for each pass of a sector's data under the head, whether its bytes come off
    // the tape spoilt: (sector number, turn counted from 0) -> spoilt.
    std::function<bool(int number, std::uint64_t turn)> spoilt;
    // Decides the same for a sector's header.
    std::function<bool(int number, std::uint64_t turn)> headerSpoilt;

    // Where the tape has got to, in T-states of motor time, and how long a turn lasts.
    std::uint64_t TapeTime() const;
    std::uint64_t TurnTStates() const { return turn_; }
    static constexpr std::uint64_t kByteTStates = 233;         // about 15 KB/s
    static constexpr std::uint64_t kTurnTStates = 28'000'000;  // 8 s at 3.5 MHz

  private:
    struct TBlock {
        std::uint64_t preambleStart;  // within the turn
        std::uint64_t dataStart;
        std::size_t length;
        std::size_t sector;
        std::size_t offset;  // into the sector's bytes
        bool header;
    };
    std::uint8_t ByteAt(const TBlock& block, std::size_t index, std::uint64_t turn) const;

    TCartridgeImage cartridge_;
    TZ80Machine& machine_;
    std::vector<TBlock> blocks_;
    std::uint64_t turn_ = kTurnTStates;
    bool running_ = false;
    std::uint64_t tapeBefore_ = 0;  // motor time before the motor last started
    std::uint64_t startedAt_ = 0;   // machine time when it last started
};
