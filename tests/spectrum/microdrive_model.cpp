/*
 * Models a microdrive behind the Interface 1 ports for Z80 tests. The constructor lays the
 * cartridge image out on a loop of turn_ T-states: every sector in an equal slot, as a header
 * block and a record block, kept in blocks_ by preamble start within the turn. Tape time runs only
 * while the motor does, taken from the machine's T-states. Reads find the block under the head
 * with Next and hold the Z80 with wait states until the byte has passed. Writes gather bytes in
 * written_, which FinishWrite turns into a block, while the erase head wipes what passed it since
 * erasedUntil_.
 */
#include "microdrive_model.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Ten 0 bytes then two 0xFF, as IsPreamble checks; the head syncs once they have passed.
constexpr std::uint64_t kPreambleBytes = 12;
constexpr std::uint64_t kHeaderToRecordGap = 3500;  // 1 ms
// The least gap before each header: a slot too small for header, gap, record and this makes the
// constructor throw.
constexpr std::uint64_t kLeastGap = 3500;
// Bits of a write to port 0xEF; each head runs while its bit is clear.
constexpr std::uint8_t kEraseOff = 0x08;
constexpr std::uint8_t kWriteOff = 0x04;

// A write of fewer than 12 bytes never counts as synced.
bool IsPreamble(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kPreambleBytes) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        if (bytes[i] != 0) return false;
    }
    return bytes[10] == 0xFF && bytes[11] == 0xFF;
}

}  // namespace

TMicrodriveModel::TMicrodriveModel(const TCartridgeImage& cartridge, TZ80Machine& machine,
                                   std::uint64_t turnTStates)
    : writeProtected_(cartridge.writeProtected), machine_(machine), turn_(turnTStates) {
    // An empty image leaves a blank tape and skips the division by the sector count.
    if (cartridge.sectors.empty()) return;
    const std::uint64_t slot = turn_ / cartridge.sectors.size();
    const std::uint64_t headerBlock = (kPreambleBytes + kSectorHeaderSize) * kByteTStates;
    const std::uint64_t recordBlock = (kPreambleBytes + kSectorRecordSize) * kByteTStates;
    if (slot < headerBlock + kHeaderToRecordGap + recordBlock + kLeastGap) {
        throw std::invalid_argument("a real tape loop holds no more than 200 sectors");
    }
    // With 170 sectors: slot = 28,000,000 / 170 = 164,705; header block (12 + 15) * 233 = 6,291,
    // record block (12 + 528) * 233 = 125,820, so the leading gap is 164,705 - 6,291 - 3,500 -
    // 125,820 = 29,094. The 150 T-states left by the division end the turn after the last slot.
    const std::uint64_t leadingGap = slot - headerBlock - kHeaderToRecordGap - recordBlock;
    for (std::size_t s = 0; s < cartridge.sectors.size(); ++s) {
        const TSector& sector = cartridge.sectors[s];
        const std::uint64_t headerAt = s * slot + leadingGap;
        const std::uint64_t recordAt = headerAt + headerBlock + kHeaderToRecordGap;
        TBlock header{headerAt, {}, true, sector.Number(), true};
        // The first kSectorHeaderSize bytes of the sector go to the header block, the rest to the
        // record; both are synced and carry the sector's number.
        header.bytes.assign(sector.bytes.begin(), sector.bytes.begin() + kSectorHeaderSize);
        TBlock record{recordAt, {}, true, sector.Number(), false};
        record.bytes.assign(sector.bytes.begin() + kSectorHeaderSize, sector.bytes.end());
        blocks_[headerAt] = header;
        blocks_[recordAt] = record;
    }
}

std::uint64_t TMicrodriveModel::TapeTime() const {
    // Tape time stands still while the motor is off and follows the machine's T-states while it
    // runs.
    return running_ ? tapeBefore_ + (machine_.TStates() - startedAt_) : tapeBefore_;
}

void TMicrodriveModel::Motor(bool on) {
    if (on == running_) return;
    // Stopping ends any write in progress and wipes what the erase head passed up to now, before
    // erasing_ is dropped.
    if (!on) {
        FinishWrite();
        Erase(TapeTime());
        erasing_ = false;
    }
    // tapeBefore_ is taken before running_ changes, so TapeTime still uses the old state.
    tapeBefore_ = TapeTime();
    startedAt_ = machine_.TStates();
    running_ = on;
}

const TMicrodriveModel::TBlock* TMicrodriveModel::Next(std::uint64_t now,
                                                       std::uint64_t& preambleAt) const {
    if (blocks_.empty()) return nullptr;
    // base is the tape time at which the current turn began, at the head's position within that
    // turn.
    const std::uint64_t base = now - now % turn_;
    const std::uint64_t at = now % turn_;
    // A block that runs past the end of the loop still covers its start.
    const TBlock& last = blocks_.rbegin()->second;
    // A last block ending at turn_ + 500, for example, covers positions 0 to 499 of each turn, and
    // while the head is there its preamble began in the previous turn.
    if (last.End() > turn_ && at + turn_ < last.End()) {
        preambleAt = base - turn_ + last.preambleStart;
        return &last;
    }
    auto it = blocks_.upper_bound(at);
    // upper_bound gives the first block starting after the head; the one before it is taken
    // instead while the head is still within it.
    if (it != blocks_.begin() && std::prev(it)->second.End() > at) --it;
    // Past the last block, the head next meets the first block, one turn on.
    if (it == blocks_.end()) {
        preambleAt = base + turn_ + blocks_.begin()->first;
        return &blocks_.begin()->second;
    }
    preambleAt = base + it->first;
    return &it->second;
}

std::uint8_t TMicrodriveModel::ByteAt(const TBlock& block, std::size_t index,
                                      std::uint64_t turn) const {
    std::uint8_t byte = block.bytes[index];
    // Headers and records have separate deciders. A decider is asked on each read of the middle
    // byte, with the turn of that pass: index 264 of a 528-byte record, index 7 of a 15-byte
    // header.
    const auto& spoils = block.header ? headerSpoilt : spoilt;
    // A spoilt pass flips a byte in the middle of the block, as a dropout would.
    if (spoils && index == block.bytes.size() / 2 && spoils(block.number, turn)) byte ^= 0x5A;
    return byte;
}

void TMicrodriveModel::Wipe(std::uint64_t from, std::uint64_t to) {
    if (to <= from) return;
    // A span of a turn or more passes the whole loop under the head, so every block goes.
    if (to - from >= turn_) {
        blocks_.clear();
        return;
    }
    // a is the span's start within the turn and b its end, which may lie past turn_. With a turn
    // of 1000, from 950 to 1050 gives a = 950 and b = 1050, and a block at 20 to 80 is caught by
    // its copy at 1020 to 1080.
    const std::uint64_t a = from % turn_;
    const std::uint64_t b = a + (to - from);
    std::erase_if(blocks_, [&](const auto& entry) {
        const TBlock& block = entry.second;
        const auto overlaps = [&](std::uint64_t start, std::uint64_t end) {
            return start < b && a < end;
        };
        // Either may run past the end of the loop into its start.
        return overlaps(block.preambleStart, block.End()) ||
               overlaps(block.preambleStart + turn_, block.End() + turn_) ||
               (block.End() > turn_ && a < block.End() - turn_);
    });
}

void TMicrodriveModel::Erase(std::uint64_t until) {
    // Time spent with the erase head off is never wiped, since erasedUntil_ moves on either way.
    if (erasing_) Wipe(erasedUntil_, until);
    erasedUntil_ = until;
}

void TMicrodriveModel::FinishWrite() {
    if (!writing_) return;
    writing_ = false;
    if (written_.empty()) return;
    const std::uint64_t end = writeStart_ + written_.size() * kByteTStates;
    // Erase first wipes what the erase head passed before writing began. The written span is then
    // wiped before the new block goes in, since wiping after would remove the block too.
    // erasedUntil_ then moves past the block, so a later Erase leaves it.
    Erase(writeStart_);
    Wipe(writeStart_, end);
    erasedUntil_ = end;
    TBlock block;
    block.preambleStart = writeStart_ % turn_;
    block.synced = IsPreamble(written_);
    if (!block.synced) ++unsyncedWrites;
    // The first 12 bytes are taken as the preamble whatever they hold; fewer than 12 leave the
    // block empty.
    block.bytes.assign(written_.begin() + std::min<std::size_t>(kPreambleBytes, written_.size()),
                       written_.end());
    // Only a block of exactly the header size counts as a header, and its number is its second
    // byte.
    block.header = block.bytes.size() == kSectorHeaderSize;
    if (block.header) {
        block.number = block.bytes[1];
    } else {
        // A record belongs to the header before it.
        for (const auto& [start, other] : blocks_) {
            // Blocks are visited in order of start, so the last header before the record gives its
            // number; a record with no header before it in the turn keeps 0.
            if (other.header && start < block.preambleStart) block.number = other.number;
        }
    }
    blocks_[block.preambleStart] = block;
    written_.clear();
}

void TMicrodriveModel::WritePort(std::uint16_t port, std::uint8_t value) {
    const std::uint8_t low = port & 0xFF;
    if (!running_ || writeProtected_) return;
    if (low == 0xEF) {
        const std::uint64_t now = TapeTime();
        const bool write = (value & kWriteOff) == 0;
        const bool erase = (value & kEraseOff) == 0;
        // A write that stops ends its block. Erase then runs with the erase setting as it was, and
        // only after that does the new setting take effect.
        if (writing_ && !write) FinishWrite();
        Erase(now);
        erasing_ = erase;
        if (write && !writing_) {
            writing_ = true;
            written_.clear();
        }
        return;
    }
    if (low != 0xE7 || !writing_) return;
    // Each byte goes on the tape behind the last; the Interface 1 holds the Z80 meanwhile.
    const std::uint64_t now = TapeTime();
    if (written_.empty()) writeStart_ = now;
    // The third byte, for example, must finish at writeStart_ + 3 * 233, and the wait lets the
    // machine catch up. A late byte is still placed right behind the one before, since positions
    // count from writeStart_.
    const std::uint64_t done = writeStart_ + (written_.size() + 1) * kByteTStates;
    if (done > now) machine_.WaitStates(static_cast<unsigned>(done - now));
    written_.push_back(value);
}

std::uint8_t TMicrodriveModel::ReadPort(std::uint16_t port) {
    const std::uint8_t low = port & 0xFF;
    if (low != 0xEF && low != 0xE7) return 0xFF;
    if (!running_) return 0xFF;  // nothing passes the head
    const std::uint64_t now = TapeTime();
    std::uint64_t preambleAt = 0;
    const TBlock* block = Next(now, preambleAt);
    if (low == 0xEF) {
        // Bit 0 clear means write-protected. From a block's preamble on, bit 2 (gap) is cleared,
        // and on a synced block bit 1 is cleared once the 12 preamble bytes have passed. A block
        // still ahead leaves the gap bit set.
        std::uint8_t status = writeProtected_ ? 0xFE : 0xFF;
        if (block != nullptr && now >= preambleAt) {
            status &= static_cast<std::uint8_t>(~0x04);  // no gap
            if (block->synced && now >= preambleAt + kPreambleBytes * kByteTStates) {
                status &= static_cast<std::uint8_t>(~0x02);  // synced
            }
        }
        return status;
    }
    if (block == nullptr) {
        machine_.WaitStates(kByteTStates);  // a blank tape gives noise
        return 0xFF;
    }
    // The next byte to finish passing the head, on this block or the next.
    std::uint64_t dataStart = preambleAt + kPreambleBytes * kByteTStates;
    // With now = dataStart + 500, index is 500 / 233 = 2 and done is dataStart + 699, so the Z80
    // waits 199 T-states. Past the block's last byte, the next block's first byte is given.
    std::uint64_t index = now < dataStart ? 0 : (now - dataStart) / kByteTStates;
    if (index >= block->bytes.size()) {
        block = Next(dataStart + block->bytes.size() * kByteTStates, preambleAt);
        dataStart = preambleAt + kPreambleBytes * kByteTStates;
        index = 0;
    }
    const std::uint64_t done = dataStart + (index + 1) * kByteTStates;
    machine_.WaitStates(static_cast<unsigned>(done - now));
    // The turn of this pass is counted from the data start, and the spoil deciders receive it.
    return ByteAt(*block, index, dataStart / turn_);
}

std::vector<TSector> TMicrodriveModel::Sectors() const {
    std::vector<TSector> sectors;
    for (const auto& [start, block] : blocks_) {
        // A sector starts at each synced header. A record fills it only if synced, of full size
        // and numbered as that header, so any other record is left out.
        if (block.header && block.synced) {
            TSector sector;
            std::copy(block.bytes.begin(), block.bytes.end(), sector.bytes.begin());
            sectors.push_back(sector);
        } else if (!block.header && block.synced && !sectors.empty() &&
                   block.bytes.size() == kSectorRecordSize &&
                   block.number == sectors.back().Number()) {
            std::copy(block.bytes.begin(), block.bytes.end(),
                      sectors.back().bytes.begin() + kSectorHeaderSize);
        }
    }
    return sectors;
}
