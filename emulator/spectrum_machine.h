#pragma once

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <vector>

#include "machine_snapshot.h"
#include "machine_timing.h"
#include "tape_input.h"

// A 48K or 128K Spectrum: the Z80 (libz80ex), the memory and its paging, and the ULA's part
// that a loader sees: port 0xFE (keyboard, EAR, border), contended memory and I/O, the
// frame's interrupt; on a 128K also port 0x7FFD and the AY's registers.
class TSpectrumMachine {
  public:
    // roms: one 16 KB image for a 48K, two (0 then 1) for a 128K.
    TSpectrumMachine(TMachineModel machine, const std::vector<TMemoryBank>& roms);
    ~TSpectrumMachine();
    TSpectrumMachine(const TSpectrumMachine&) = delete;
    TSpectrumMachine& operator=(const TSpectrumMachine&) = delete;

    void AttachTape(ITapeInput* tape) { tape_ = tape; }
    // Skips the waiting in a loader's edge loop (the ROM's shape) and in its delay loops,
    // leaving the machine exactly as running them would.
    void SetAcceleration(bool on) { accelerate_ = on; }

    // Runs to the first instruction boundary at or after tstate (counted from the start).
    void RunUntil(std::uint64_t tstate);
    std::uint64_t Now() const { return now_; }
    std::uint64_t FrameStart() const { return frameStart_; }
    const TMachineTiming& Timing() const { return timing_; }
    TMachineModel Model() const { return model_; }

    // The keyboard: half-row 0-7 (selected by address lines A8-A15), key bit 0-4.
    void SetKey(int row, int bit, bool pressed);

    TZ80Registers Registers() const;
    void SetRegisters(const TZ80Registers& registers);
    // The address of the instruction now running (from a tape input's Read).
    std::uint16_t InstructionAddress() const { return instructionAddress_; }
    std::uint8_t Peek(std::uint16_t address) const;
    void Poke(std::uint16_t address, std::uint8_t value);

    std::uint8_t Border() const { return ulaOutput_ & 0x07; }
    TMachineSnapshot Snapshot() const;
    // T-states the edge and delay loops were skipped for.
    std::uint64_t SkippedTStates() const { return skipped_; }

  private:
    friend struct TMachineAccess;

    void Page();
    std::uint32_t DelayAt(std::uint64_t tstate) const;
    std::uint32_t IoDelay(std::uint16_t port, std::uint64_t start) const;
    std::uint8_t UlaValue(std::uint16_t port, bool ear) const;
    std::uint8_t ReadPort(std::uint16_t port);
    void WritePort(std::uint16_t port, std::uint8_t value);
    bool SkipEdgeLoop(std::uint64_t until);
    bool SkipDelayLoop(std::uint64_t until);
    bool Uncontended(std::uint16_t from, std::uint16_t length) const;

    TMachineModel model_;
    const TMachineTiming& timing_;
    Z80EX_CONTEXT* cpu_;
    ITapeInput* tape_ = nullptr;
    bool accelerate_ = false;

    std::vector<TMemoryBank> roms_;
    std::array<TMemoryBank, 8> ram_{};
    TMemoryBank romSink_{};
    std::array<std::uint8_t*, 4> read_{};
    std::array<std::uint8_t*, 4> write_{};
    std::array<bool, 4> contended_{};

    std::uint64_t now_ = 0;  // the running instruction's first T-state
    std::uint64_t frameStart_ = 0;
    bool interruptTaken_ = false;
    std::uint16_t instructionAddress_ = 0;
    std::uint16_t previousAddress_ = 0;
    std::uint64_t skipped_ = 0;

    std::array<std::uint8_t, 8> keyboard_{};
    std::uint8_t ulaOutput_ = 0;
    std::uint8_t pagingPort_ = 0;
    bool pagingLocked_ = false;
    std::array<std::uint8_t, 16> soundRegisters_{};
    std::uint8_t soundSelected_ = 0;
};
