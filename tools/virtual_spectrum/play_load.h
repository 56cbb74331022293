#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "block_header.h"
#include "block_stream.h"
#include "deadline.h"
#include "virtual_port.h"

struct TLoadSettings {
    unsigned blocks = 1;  // a CODE autoloader is two: the loader program, then the code
    std::optional<std::size_t> stopAfter;
    // Block number (from 1) -> how long the Spectrum takes nothing before that block's first
    // byte, like a loader that runs or a loading screen that waits for a key.
    std::map<unsigned, std::chrono::milliseconds> pauseBefore;
    std::chrono::milliseconds linger{2000};
};

struct TLoadResult {
    TEnd end = TEnd::Done;  // Done: every block came whole
    bool stopped = false;   // reading stopped at stopAfter before the blocks were whole
    TBytes stream;          // every byte taken, in order
};

// One block as LOAD *"b" takes it: nine header bytes, then the length they give.
struct TLoadedBlock {
    std::size_t offset = 0;  // where its header starts in the stream
    TBlockHeader header;
    std::size_t headerBytes = 0;
    std::size_t dataBytes = 0;

    bool Whole() const {
        return headerBytes == TBlockHeader::kSize && dataBytes == header.Length();
    }
};

// Plays LOAD *"b" for the given number of blocks, pausing before those it is told to. After the
// last byte it keeps the port open until the PC closes its end or linger passes, so the PC's last
// write is not cut off. Having stopped at stopAfter it takes nothing more and keeps the port open
// until the PC closes its end or the deadline: the PC's writes back up in the pseudo-terminal and
// then block.
TLoadResult PlayLoad(TVirtualPort& port, const TLoadSettings& settings, const TDeadline& deadline);

// The blocks a stream holds, read in order; the last may be cut short.
std::vector<TLoadedBlock> SplitBlocks(const TBytes& stream);
// The data bytes of every block, without the headers.
TBytes DataOnly(const TBytes& stream);
