#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "cartridge_image.h"
#include "microdrive_sector.h"

// Every read of every sector that came from the drive, turn after turn, boiled down to the
// best read of each sector seen.
class TCartridgeReads {
  public:
    // Takes one raw read. A read whose header checksum fails cannot say which sector it was:
    // it is only counted.
    void Add(const TSector& read);

    // The best read of the sector with this number, if any read of it held its header.
    const std::optional<TSector>& Best(int number) const { return best_[number]; }
    std::size_t SectorsSeen() const;
    // Sectors seen whose best read is settled (TSector::Settled).
    std::size_t SectorsSettled() const;
    std::size_t UnplaceableReads() const { return unplaceable_; }
    std::size_t Reads() const { return reads_; }

    // The image in the order of the tape: FORMAT writes the sector numbers counting down
    // along the loop, so the highest number seen comes first and the rest follow down.
    TCartridgeImage Image(bool writeProtected) const;

  private:
    std::array<std::optional<TSector>, kHighestSectorNumber + 1> best_;
    std::size_t unplaceable_ = 0;
    std::size_t reads_ = 0;
};
