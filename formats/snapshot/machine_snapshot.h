#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The machines a snapshot may be restored into through the Interface 1.
enum class TMachineModel { Spectrum48K, Spectrum128K };

struct TZ80Registers {
    std::uint16_t af = 0, bc = 0, de = 0, hl = 0;
    std::uint16_t afAlt = 0, bcAlt = 0, deAlt = 0, hlAlt = 0;
    std::uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
    std::uint8_t i = 0, r = 0;
    bool iff1 = false, iff2 = false;
    std::uint8_t interruptMode = 0;
    bool halted = false;
};

inline constexpr std::size_t kBankSize = 16384;
using TMemoryBank = std::array<std::uint8_t, kBankSize>;

// A whole machine as a snapshot keeps it. A 48K machine holds banks 5 (0x4000), 2 (0x8000)
// and 0 (0xC000), as the 128K numbers them; a 128K machine all eight.
struct TMachineSnapshot {
    TMachineModel machine = TMachineModel::Spectrum48K;
    TZ80Registers registers;
    std::uint8_t ulaOutput = 0;   // the last byte sent to port 0xFE: border in bits 0-2
    std::uint8_t pagingPort = 0;  // 128K: the last byte written to port 0x7FFD
    std::array<std::uint8_t, 16> soundRegisters{};  // 128K: the AY's registers
    std::uint8_t soundRegisterSelected = 0;
    std::array<TMemoryBank, 8> banks{};
    // What a real Spectrum cannot be given exactly, one sentence each.
    std::vector<std::string> warnings;

    bool Is128K() const { return machine == TMachineModel::Spectrum128K; }
    // The byte at address as the snapshot's program sees it (its banks paged as saved).
    std::uint8_t At(std::uint16_t address) const;
    // The bank at 0xC000 when the program resumes.
    int TopBank() const { return Is128K() ? (pagingPort & 0x07) : 0; }
    std::uint8_t Border() const { return ulaOutput & 0x07; }
    // The 6912 bytes of the screen the machine shows: bank 5's, or on a 128K bank 7's when
    // port 0x7FFD chose the second screen.
    std::vector<std::uint8_t> DisplayedScreen() const;
};

// Reads a .z80 (versions 1 to 3), .sna (48K or 128K) or .szx file, the format told by its
// extension, checked before libspectrum sees it. One that cannot be read, or that could not
// run on a 48K or 128K Spectrum with the Interface 1, throws TransferError
// "Cannot load snapshot "<path>": <why>".
TMachineSnapshot ReadMachineSnapshot(const std::string& path);
