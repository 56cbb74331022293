#include "microdrive_model.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::uint64_t kPreambleBytes = 12;
constexpr std::uint64_t kHeaderToRecordGap = 3500;  // 1 ms
constexpr std::uint64_t kLeastGap = 3500;

}  // namespace

TMicrodriveModel::TMicrodriveModel(const TCartridgeImage& cartridge, TZ80Machine& machine)
    : cartridge_(cartridge), machine_(machine) {
    const std::uint64_t slot = turn_ / cartridge.sectors.size();
    const std::uint64_t headerBlock = (kPreambleBytes + kSectorHeaderSize) * kByteTStates;
    const std::uint64_t recordBlock = (kPreambleBytes + kSectorRecordSize) * kByteTStates;
    if (slot < headerBlock + kHeaderToRecordGap + recordBlock + kLeastGap) {
        throw std::invalid_argument("a real tape loop holds no more than 200 sectors");
    }
    const std::uint64_t leadingGap = slot - headerBlock - kHeaderToRecordGap - recordBlock;
    for (std::size_t s = 0; s < cartridge.sectors.size(); ++s) {
        const std::uint64_t headerAt = s * slot + leadingGap;
        const std::uint64_t recordAt = headerAt + headerBlock + kHeaderToRecordGap;
        blocks_.push_back(
            {headerAt, headerAt + kPreambleBytes * kByteTStates, kSectorHeaderSize, s, 0, true});
        blocks_.push_back({recordAt, recordAt + kPreambleBytes * kByteTStates, kSectorRecordSize, s,
                           kSectorHeaderSize, false});
    }
}

std::uint64_t TMicrodriveModel::TapeTime() const {
    return running_ ? tapeBefore_ + (machine_.TStates() - startedAt_) : tapeBefore_;
}

void TMicrodriveModel::Motor(bool on) {
    if (on == running_) return;
    tapeBefore_ = TapeTime();
    startedAt_ = machine_.TStates();
    running_ = on;
}

std::uint8_t TMicrodriveModel::ByteAt(const TBlock& block, std::size_t index,
                                      std::uint64_t turn) const {
    const TSector& sector = cartridge_.sectors[block.sector];
    std::uint8_t byte = sector.bytes[block.offset + index];
    const auto& spoils = block.header ? headerSpoilt : spoilt;
    // A spoilt pass flips a byte in the middle of the block, as a dropout would.
    if (spoils && index == block.length / 2 && spoils(sector.Number(), turn)) byte ^= 0x5A;
    return byte;
}

std::uint8_t TMicrodriveModel::ReadPort(std::uint16_t port) {
    const std::uint8_t low = port & 0xFF;
    if (low != 0xEF && low != 0xE7) return 0xFF;
    if (!running_) return 0xFF;  // nothing passes the head
    const std::uint64_t now = TapeTime();
    const std::uint64_t turn = now / turn_;
    const std::uint64_t at = now % turn_;
    const auto later = std::partition_point(blocks_.begin(), blocks_.end(), [at](const TBlock& b) {
        return b.dataStart + b.length * kByteTStates <= at;
    });
    if (low == 0xEF) {
        std::uint8_t status = cartridge_.writeProtected ? 0xFE : 0xFF;
        if (later != blocks_.end() && at >= later->preambleStart) {
            status &= static_cast<std::uint8_t>(~0x04);                              // no gap
            if (at >= later->dataStart) status &= static_cast<std::uint8_t>(~0x02);  // synced
        }
        return status;
    }
    // The next byte to finish passing the head, on this turn or the next.
    const bool nextTurn = later == blocks_.end();
    const TBlock& block = nextTurn ? blocks_.front() : *later;
    const std::uint64_t dataStart = (turn + (nextTurn ? 1 : 0)) * turn_ + block.dataStart;
    const std::uint64_t index = now < dataStart ? 0 : (now - dataStart) / kByteTStates;
    const std::uint64_t done = dataStart + (index + 1) * kByteTStates;
    machine_.WaitStates(static_cast<unsigned>(done - now));
    return ByteAt(block, index, turn + (nextTurn ? 1 : 0));
}
