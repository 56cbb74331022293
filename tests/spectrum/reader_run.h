#pragma once

#include <cstdint>
#include <vector>

#include "cartridge_line.h"
#include "microdrive_model.h"

// The cartridge reader run on a Z80 against a drive model, its hook codes answered as the
// Interface 1 ROM would: the motor through SEL-DRIVE, every byte sent through BCHAN-OUT taking
// the time it takes at 19200 baud.
struct TReaderRun {
    explicit TReaderRun(const TCartridgeImage& cartridge);

    // Runs the reader to its return to BASIC; false if it had not returned after limit.
    bool Run(std::uint64_t limitTStates);

    TZ80Machine machine;
    TMicrodriveModel drive;
    TCartridgeReads reads;
    TCartridgeLine line{reads};
    std::vector<std::uint8_t> sent;
    std::uint64_t sendingTStates = 0;
    int motorStarts = 0;
    int selectedDrive = 0;

    // T-states a byte takes through BCHAN-OUT at 19200 baud (1317 bytes a second).
    static constexpr std::uint64_t kSendByteTStates = 2657;
    // What SEL-DRIVE spends before it returns with the motor running.
    static constexpr std::uint64_t kSpinUpTStates = 130'000;
};
