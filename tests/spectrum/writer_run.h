#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "cartridge_line.h"
#include "cartridge_write_plan.h"
#include "microdrive_model.h"

// The cartridge writer run on a Z80 against a drive model, the PC's half answering its frames
// through the hook codes as the Interface 1 ROM's "b" channel would carry them, each byte
// taking its time at 19200 baud; then, on the same drive, the cartridge reader reads back what
// is on the tape.
struct TWriterRun {
    TWriterRun(const TCartridgeImage& onTape, const TCartridgeImage& image,
               std::uint64_t turnTStates = TMicrodriveModel::kTurnTStates);

    // Runs the writer to its return to BASIC; false if it had not returned after limit.
    bool Run(std::uint64_t limitTStates);
    // Runs the reader on the drive as the writer left it; false if it did not finish.
    bool ReadBack(TCartridgeReads& reads, std::uint64_t limitTStates);

    // Where the writer's bytes go and come from: the PC's half here, unless a test puts a
    // real line in its place.
    std::function<std::uint8_t()> takeByte;
    std::function<void(std::uint8_t)> giveByte;

    TZ80Machine machine;
    TMicrodriveModel drive;
    TCartridgeWriteExchange exchange;
    TWriterLine line;
    std::deque<std::uint8_t> toSpectrum;
    std::uint64_t receivingTStates = 0;
    std::uint64_t sendingTStates = 0;
    int motorStarts = 0;

    static constexpr std::uint64_t kByteTStates = 2657;  // a byte at 19200 baud
    static constexpr std::uint64_t kSpinUpTStates = 130'000;
};
