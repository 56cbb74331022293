#include "cartridge_reads.h"

namespace {

// How far a read's checksums hold: the further, the better the read.
int Rank(const TSector& read) {
    if (read.Settled()) return 3;
    switch (read.Check()) {
        case TSectorCheck::Good:
            return 3;
        case TSectorCheck::DataBad:
            return 2;
        case TSectorCheck::DescriptorBad:
            return 1;
        case TSectorCheck::HeaderBad:
            break;
    }
    return 0;
}

}  // namespace

void TCartridgeReads::Add(const TSector& read) {
    ++reads_;
    const int rank = Rank(read);
    const int number = read.Number();
    if (rank == 0 || number < kLowestSectorNumber || number > kHighestSectorNumber) {
        ++unplaceable_;
        return;
    }
    std::optional<TSector>& best = best_[number];
    // The first read of the best rank stays: a later one of the same rank is no better.
    if (!best || Rank(*best) < rank) best = read;
}

std::size_t TCartridgeReads::SectorsSeen() const {
    std::size_t seen = 0;
    for (const auto& best : best_) seen += best ? 1 : 0;
    return seen;
}

std::size_t TCartridgeReads::SectorsSettled() const {
    std::size_t settled = 0;
    for (const auto& best : best_) settled += best && best->Settled() ? 1 : 0;
    return settled;
}

TCartridgeImage TCartridgeReads::Image(bool writeProtected) const {
    TCartridgeImage image;
    image.writeProtected = writeProtected;
    for (int number = kHighestSectorNumber; number >= kLowestSectorNumber; --number) {
        if (best_[number]) image.sectors.push_back(*best_[number]);
    }
    return image;
}
