#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_streams.h"

// Tapes whose loaders are their own, for the tests of Dazov's Spectrum: a BASIC loader
// (CLEAR 32767: LOAD "" CODE: RANDOMIZE USR 32768), then the code of table_loader.asm
// with its table, then the blocks the table loads and any others.
class TLoaderTapeBuilder {
  public:
    // A block loaded through the ROM's LD-BYTES at the ROM's speed.
    TLoaderTapeBuilder& RomLoad(std::uint8_t flag, std::uint16_t address, const Bytes& data);
    // A turbo block (TZX 0x11 at the loader's own pulse lengths) loaded by its own routine.
    TLoaderTapeBuilder& TurboLoad(std::uint8_t flag, std::uint16_t address, const Bytes& data);
    // Port 0x7FFD written before the next load.
    TLoaderTapeBuilder& Page(std::uint8_t value);
    // About halfSeconds half-seconds without reading the tape.
    TLoaderTapeBuilder& Wait(std::uint8_t halfSeconds);
    // A block on the tape that the table does not load (a stop, a later part).
    TLoaderTapeBuilder& TapeOnly(const Bytes& tzxBlock);

    const Bytes& Table() const { return table_; }
    const std::vector<Bytes>& Blocks() const { return blocks_; }
    std::size_t Loads() const { return loads_; }

  private:
    Bytes table_;
    std::vector<Bytes> blocks_;
    std::size_t loads_ = 0;
};

struct TLoaderTape {
    std::string path;
    std::uint16_t finish = 0;   // where the loader loops once its table is done
    std::uint16_t results = 0;  // each load's carry, 1 for loaded
    std::size_t loads = 0;
};

// Writes the tape as a TZX at path (zmakebas and pasmo make the loader). Throws
// std::runtime_error when a tool fails.
TLoaderTape WriteLoaderTape(const std::string& path, const TLoaderTapeBuilder& builder);

// Bytes that look like a program's: a pattern of the seed's own.
Bytes SampleData(std::size_t size, unsigned seed);
