#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cartridge_image.h"

// Where the used sectors of an image go on a cartridge the writer has just formatted: each
// keeps its own number when the cartridge has that sector, and takes a free one otherwise
// (a file's records are found by name and record number, not by sector number).
struct TSectorPlace {
    std::size_t imageSector = 0;  // index into the image's sectors
    int number = 0;               // the sector it goes to
};

struct TCartridgeWritePlan {
    std::vector<TSectorPlace> places;  // in the order of the image
    // The files with a record that found no sector: the cartridge is too short.
    std::vector<std::string> unplaced;
};

// formatted: the sector numbers whose header and record read back after the format.
TCartridgeWritePlan PlaceSectors(const TCartridgeImage& image, const std::vector<int>& formatted);

// What the writer takes for a batch: the count, then each sector's number and its 528
// record bytes.
std::vector<std::uint8_t> WriterBatch(const TCartridgeImage& image,
                                      const std::vector<TSectorPlace>& places);

// The writer's frames as they come off the line: a type byte, a payload whose length the
// type and its first byte give, and the 16-bit sum of both (low byte first).
struct TWriterFrame {
    char type = 0;  // 'W' write-protected, 'F' formatted, 'B' a batch's verdicts
    std::vector<std::uint8_t> payload;
};

class TWriterLine {
  public:
    // Takes bytes; a frame whose sum fails throws TransferError.
    void Feed(const std::uint8_t* bytes, std::size_t count);
    // The frames complete so far, taken from the line.
    std::vector<TWriterFrame> TakeFrames();

  private:
    std::vector<std::uint8_t> pending_;
    std::vector<TWriterFrame> frames_;
};

// The PC's half of a write: what the writer is sent first and what answers each frame of its.
class TCartridgeWriteExchange {
  public:
    TCartridgeWriteExchange(const TCartridgeImage& image, std::size_t batchSize);

    // The cartridge's name, which the writer formats with.
    std::vector<std::uint8_t> Opening() const;
    // The bytes that answer the frame (the next batch, or a count of 0 that ends the write);
    // none when the writer has nothing more to hear.
    std::vector<std::uint8_t> Answer(const TWriterFrame& frame);
    bool Finished() const { return finished_; }

    bool writeProtected = false;
    std::vector<int> formatted;         // the sectors the format left, in tape order
    std::vector<std::string> unplaced;  // files that found no room: nothing was written
    std::size_t sectorsToWrite = 0;     // the image's used sectors
    std::size_t sectorsWritten = 0;     // written and read back the same
    std::vector<int> failedSectors;     // numbers that never read back the same

  private:
    std::vector<std::uint8_t> NextBatch();

    const TCartridgeImage& image_;
    std::size_t batchSize_;
    std::vector<TSectorPlace> places_;
    std::size_t sent_ = 0;
    bool finished_ = false;
};
