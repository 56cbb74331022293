#pragma once

#include <libspectrum.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine_snapshot.h"

// A cassette deck playing a tape image edge by edge (libspectrum's edges) into a machine's
// clock. It stops where the tape says stop (on a 48K also where it says stop in 48K mode)
// and at the tape's end, and plays again when told. Times are the machine's T-states.
class TTapeDeck {
  public:
    // Reads a .tap, .tzx or .pzx; TransferError when it cannot be read.
    TTapeDeck(const std::string& path, TMachineModel machine);
    ~TTapeDeck();
    TTapeDeck(const TTapeDeck&) = delete;
    TTapeDeck& operator=(const TTapeDeck&) = delete;

    // The machine the tape's hardware-type block names, when it names one.
    static bool TapeNamesMachine(const std::string& path, TMachineModel& machine);

    void Play(std::uint64_t tstate);
    bool Playing() const { return playing_; }
    bool Ended() const { return ended_; }
    // The level at tstate (not before the last asked), the edges up to it played.
    bool LevelAt(std::uint64_t tstate);
    // The next edge while playing.
    std::uint64_t NextEdge() const { return nextEdge_; }
    // When the deck last stopped, or the tape ended.
    std::uint64_t StoppedAt() const { return stoppedAt_; }

    // The blocks that carry data (what a loader reads); the one playing, counted from 0.
    std::size_t DataBlocks() const { return dataBlocks_.size(); }
    std::size_t DataBlocksStarted() const;
    // A loader was listening to the block now playing.
    void MarkHeard();
    // Data blocks no loader listened to while they played, or that never played.
    std::size_t DataBlocksNotHeard() const;
    // The tape's own time played, in T-states at 3.5 MHz.
    std::uint64_t TapeTime() const { return tapeTime_; }

  private:
    void Edge(std::uint64_t tstate);
    int Position() const;

    TMachineModel machine_;
    libspectrum_tape* tape_ = nullptr;
    std::vector<int> dataBlocks_;  // their positions among all blocks
    std::vector<bool> heard_;      // by position among all blocks
    std::vector<bool> started_;    // by position among all blocks
    bool playing_ = false;
    bool ended_ = false;
    bool level_ = false;
    int current_ = 0;
    std::uint64_t nextEdge_ = 0;
    std::uint64_t stoppedAt_ = 0;
    std::uint64_t tapeTime_ = 0;
    std::uint64_t scaleRemainder_ = 0;
};
