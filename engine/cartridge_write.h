#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "cartridge_image.h"
#include "send_control.h"
#include "transfer_context.h"

// The writer is silent while it formats and reads the cartridge back, and while it writes a
// batch: at most a dozen turns of the tape.
inline constexpr std::chrono::seconds kWriterSilence{150};

// How a cartridge write ended, as the PC saw it.
enum class TCartridgeWriteEnd {
    Written,         // every used sector written and read back the same
    Unverified,      // written, but some sectors never read back the same
    NotLoaded,       // the writer never reached the Spectrum (Transfer Error or cancelled)
    WriteProtected,  // the cartridge's tab was out: nothing was written
    NoCartridge,     // no sector read back after the format
    DoesNotFit,      // the cartridge holds fewer sectors than the image uses; it is formatted
    Interrupted,     // stopped by the user, or the Spectrum fell silent
};

struct TCartridgeWriteOutcome {
    TCartridgeWriteEnd end = TCartridgeWriteEnd::NotLoaded;
    std::string name;                  // the cartridge's name
    std::size_t formattedSectors = 0;  // sectors the format left
    std::size_t sectorsToWrite = 0;
    std::size_t sectorsWritten = 0;
    std::vector<int> failedSectors;     // never read back the same
    std::vector<std::string> unplaced;  // files that found no room
    double seconds = 0;
};

// Writes the image onto the cartridge in drive through the Spectrum: sends the bootstrap and
// the writer to a Spectrum waiting in LOAD *"b", reopens the port, and answers the writer
// with the image's sectors at the ROM's pace. The progress counts the used sectors settled.
TCartridgeWriteOutcome WriteCartridge(TTransferContext& context, const TLineSettings& settings,
                                      int drive, const TCartridgeImage& image,
                                      ISendControl& control, std::chrono::milliseconds silence);

// The outcome as lines for the log.
std::vector<std::string> CartridgeWriteReport(const TCartridgeWriteOutcome& outcome);
