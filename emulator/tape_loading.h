#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine_snapshot.h"
#include "spectrum_machine.h"
#include "tape_deck.h"

struct TTapeLoadOptions {
    TMachineModel machine = TMachineModel::Spectrum48K;
    std::vector<TMemoryBank> roms;  // as the machine takes them
    // Take the state this many emulated seconds after the deck stopped for the last time,
    // instead of once the program has left the tape alone for 2 seconds.
    std::optional<double> afterSeconds;
    bool accelerate = true;
};

// How far a load has gone.
struct TTapeLoadProgress {
    std::size_t blocksStarted = 0;  // data blocks the deck has begun to play
    std::size_t blocks = 0;         // data blocks on the tape
    double tapeSeconds = 0;         // the tape's own time played
    double machineSeconds = 0;      // the emulated machine's time
    bool playing = false;
};

// Why the state was taken.
enum class TLoadEnd {
    Loaded,        // the rule was met
    StillReading,  // the tape ended long ago and the program still reads it
    NeverRead,     // the program never read the tape
};

// The machine to load a tape in: the one asked for, else the one the tape's hardware-type
// block names, else a 48K.
TMachineModel MachineForTape(const std::string& tapePath, std::optional<TMachineModel> asked);

// A tape playing into a Spectrum emulated from its reset, as a person would load it: the
// machine starts, LOAD "" is typed (on a 128K the menu's Tape Loader is chosen), and the
// deck plays when the program first reads the tape port in a loop. Run it a frame at a
// time until Finished(); then Snapshot() is what the machine holds.
class TTapeLoading final : private ITapeInput {
  public:
    TTapeLoading(const std::string& tapePath, const TTapeLoadOptions& options);

    // One television frame; the rule checked at its end.
    void RunFrame();
    bool Finished() const { return end_.has_value(); }
    TLoadEnd End() const { return end_.value_or(TLoadEnd::Loaded); }

    TTapeLoadProgress Progress() const;
    TMachineSnapshot Snapshot() const { return machine_.Snapshot(); }
    // Data blocks no loader was listening to (a multi-load game's later parts).
    std::size_t BlocksNotLoaded() const { return deck_.DataBlocksNotHeard(); }
    // What the user should know of the state taken, one sentence each.
    std::vector<std::string> Notes() const;
    // Where in the television frame the machine stands.
    std::uint32_t FrameTState() const {
        return static_cast<std::uint32_t>(machine_.Now() - machine_.FrameStart());
    }
    TSpectrumMachine& Machine() { return machine_; }
    const TSpectrumMachine& Machine() const { return machine_; }

  private:
    struct TKeyEvent {
        std::uint64_t at;
        int row;
        int bit;
        bool pressed;
    };

    bool Read(std::uint64_t tstate) override;
    TSteadyLevel SteadyFrom(std::uint64_t tstate) override;
    void PolledUntil(std::uint64_t tstate, unsigned reads) override;
    void Observe(std::uint64_t tstate, unsigned reads);
    void TypeStart();
    void CheckEnd();
    std::uint64_t Seconds(double seconds) const;

    TTapeLoadOptions options_;
    TSpectrumMachine machine_;
    TTapeDeck deck_;
    std::vector<TKeyEvent> keys_;
    std::size_t nextKey_ = 0;
    std::optional<TLoadEnd> end_;

    // The program's reads of the tape port: a loop reading it from one place, counting in
    // a register, is a loader listening.
    std::uint16_t lastReadAddress_ = 0;
    std::uint64_t lastReadAt_ = 0;
    std::array<std::uint8_t, 6> lastCounters_{};
    unsigned loopReads_ = 0;
    std::optional<std::uint64_t> lastPoll_;
};
