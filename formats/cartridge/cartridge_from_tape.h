#pragma once

#include <string>
#include <vector>

#include "cartridge_image.h"
#include "tape_reader.h"

// How many sectors a cartridge made from a tape has: about what a real cartridge holds.
// Its files take the lowest numbers, which FORMAT leaves on any cartridge long enough.
inline constexpr int kTapeCartridgeSectors = 180;

struct TTapeCartridge {
    TCartridgeImage image;
    // What became of each file and of each LOAD of the loader, in the order of the tape.
    std::vector<std::string> notes;
};

// The tape's files as a cartridge's, named as on the tape (made unique, 10 characters at
// most): the first program saved as "run", its autostart line kept, and every program's
// tape LOADs made to load the later files from the cartridge in microdrive 1
// (LOAD *"m";1;"name"). A tape a cartridge cannot carry (blocks without a standard header,
// at another speed, damaged, a loader that reads the tape itself, more than the cartridge
// holds) throws TransferError with the reason.
TTapeCartridge CartridgeFromTape(const TTapeImage& tape, const std::string& cartridgeName);
