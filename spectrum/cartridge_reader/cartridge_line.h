#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cartridge_reads.h"

// What the Spectrum's cartridge reader says at the end of each pass about what comes next.
enum class TReaderEnding : std::uint8_t {
    NextPass = 0,    // another pass follows
    AllSettled = 1,  // every sector on the cartridge has been read with its checksums holding
    TurnLimit = 2,   // it went round as often as it may; some sectors never read cleanly
    NoSectors = 3,   // no sector came from the drive
    Broken = 4,      // BREAK was pressed on the Spectrum
};

struct TPassEnd {
    bool writeProtected = false;
    int passes = 0;
    // Reads in that pass whose header failed or whose record never came.
    int badReads = 0;
    TReaderEnding ending = TReaderEnding::NextPass;
};

// The reader's frames as they come off the line, each a type byte, a payload and the 16-bit
// sum of both (low byte first): "S" and a sector's 543 bytes, "P" and the four bytes of a
// pass's end. Sectors go into the reads; a frame whose sum fails is skipped a byte at a time
// until one holds, and the bytes skipped are counted.
class TCartridgeLine {
  public:
    explicit TCartridgeLine(TCartridgeReads& reads) : reads_(reads) {}

    void Feed(const std::uint8_t* bytes, std::size_t count);

    // The end of the last pass, once one has come.
    const TPassEnd& LastPass() const { return lastPass_; }
    bool PassSeen() const { return passSeen_; }
    bool Finished() const { return passSeen_ && lastPass_.ending != TReaderEnding::NextPass; }
    std::size_t SkippedBytes() const { return skipped_; }

  private:
    // Takes the frame at the front of pending_ if it is whole: true when it did.
    bool TakeFrame();

    TCartridgeReads& reads_;
    std::vector<std::uint8_t> pending_;
    std::size_t front_ = 0;
    TPassEnd lastPass_;
    bool passSeen_ = false;
    std::size_t skipped_ = 0;
};
