#pragma once

#include <string>

#include "block_header.h"
#include "cli_options.h"

// The INPUT of convert, when it is one block: a received block (a snapshot file) as it is,
// or, made into a temporary snapshot file that goes with this object, a 6912-byte .scr
// file (a screen), a raw file given --start (bytes at that address) or a tape's block
// chosen with --block. Anything else is refused with TCliFailure (kExitUsage), saying why.
class TBlockInput {
  public:
    explicit TBlockInput(const TCliOptions& options);
    TBlockInput(const TBlockInput&) = delete;
    TBlockInput& operator=(const TBlockInput&) = delete;
    ~TBlockInput();

    const std::string& SnapshotPath() const { return snapshot_; }
    const TBlockHeader& Header() const { return header_; }

  private:
    void MakeSnapshot(const TBlockHeader& header, const std::vector<std::uint8_t>& data);

    std::string snapshot_;
    bool temporary_ = false;
    TBlockHeader header_;
};
