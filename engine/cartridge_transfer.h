#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "cartridge_catalogue.h"
#include "cartridge_image.h"
#include "cartridge_line.h"
#include "send_control.h"
#include "transfer_context.h"

// Drives from 1 to 8 hang on one Interface 1.
inline constexpr int kFirstDrive = 1;
inline constexpr int kLastDrive = 8;

// The reader sends a batch at least once a turn of the tape and a few motor starts: a line
// silent for this long means the Spectrum has stopped.
inline constexpr std::chrono::seconds kReaderSilence{60};

// How a cartridge read ended, as the PC saw it.
enum class TCartridgeEnd {
    Read,         // the reader went round until it was done: the image is whole
    NotLoaded,    // the reader never reached the Spectrum (Transfer Error or cancelled)
    NoSectors,    // the reader found no sector it could read: nothing was saved
    Interrupted,  // stopped by the user, by BREAK, or the Spectrum fell silent: partial
};

struct TCartridgeOutcome {
    TCartridgeEnd end = TCartridgeEnd::NotLoaded;
    // Where the image went: OUT.mdr when read whole, the partial file otherwise, or empty
    // when there was nothing to keep.
    std::string savedPath;
    TCartridgeImage image;
    TCartridgeCatalogue catalogue;
    // Sectors whose checksums never held, kept as they were read.
    std::vector<int> neverHeld;
    std::size_t badReads = 0;
    std::size_t skippedBytes = 0;
    bool turnLimitReached = false;
    double seconds = 0;
};

// Where a read that did not finish keeps what it got: "NAME-partial.mdr" beside NAME.mdr.
std::string PartialCartridgePath(const std::string& path);

// Reads the cartridge in drive through the Spectrum: sends the bootstrap and the reader to a
// Spectrum waiting in LOAD *"b", reopens the port to take what the reader sends, and writes
// what was read: the whole image to path, or a partial one beside it when the read stopped
// early. The progress shows the sectors read cleanly of those seen. control is asked
// between bytes of the send and while the reader works; a read whose line stays silent
// for silence counts as stopped.
TCartridgeOutcome ReadCartridge(TTransferContext& context, const TLineSettings& settings, int drive,
                                const std::string& path, ISendControl& control,
                                std::chrono::milliseconds silence);

// The outcome as lines for the log: the cartridge's name, the sectors found, the files,
// the sectors whose checksums never held, and the time taken.
std::vector<std::string> CartridgeReport(const TCartridgeOutcome& outcome);
