/*
 * Carries the PC's side of a cartridge write. Opening's name goes first, and then each frame that
 * TWriterLine cuts from the line goes to Answer. An 'F' frame gives the formatted sectors, so
 * PlaceSectors plans where each used sector goes and the first batch answers it. Each 'B' frame's
 * verdicts are tallied and answered with the next batch, built by WriterBatch. A batch with a
 * count of 0 ends the write, and 'W' ends it with no answer at all.
 */
#include "cartridge_write_plan.h"

#include <algorithm>
#include <set>

#include "errors.h"

TCartridgeWritePlan PlaceSectors(const TCartridgeImage& image, const std::vector<int>& formatted) {
    TCartridgeWritePlan plan;
    // A number listed twice in formatted is free only once.
    std::set<int> free(formatted.begin(), formatted.end());
    std::vector<std::size_t> homeless;
    for (std::size_t s = 0; s < image.sectors.size(); ++s) {
        const TSector& sector = image.sectors[s];
        if (!sector.InUse()) continue;
        // erase returns 1 only while the number is still free, so a second image sector with the
        // same number goes to homeless.
        if (free.erase(sector.Number()) != 0) {
            plan.places.push_back({s, sector.Number()});
        } else {
            homeless.push_back(s);
        }
    }
    // The others take the free sectors from the lowest number up.
    for (const std::size_t s : homeless) {
        // Once no free sector is left, each remaining record adds its file's name to unplaced, but
        // each name only once.
        if (free.empty()) {
            const std::string name = image.sectors[s].RecordName();
            if (std::find(plan.unplaced.begin(), plan.unplaced.end(), name) ==
                plan.unplaced.end()) {
                plan.unplaced.push_back(name);
            }
            continue;
        }
        plan.places.push_back({s, *free.begin()});
        free.erase(free.begin());
    }
    return plan;
}

std::vector<std::uint8_t> WriterBatch(const TCartridgeImage& image,
                                      const std::vector<TSectorPlace>& places) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(places.size())};
    for (const TSectorPlace& place : places) {
        const TSectorBytes& sector = image.sectors[place.imageSector].bytes;
        bytes.push_back(static_cast<std::uint8_t>(place.number));
        bytes.insert(bytes.end(), sector.begin() + kSectorHeaderSize, sector.end());
    }
    return bytes;
}

namespace {

// The payload's length once its first byte is known.
std::size_t PayloadLength(char type, std::uint8_t first) {
    switch (type) {
        case 'W':
            return 1;
        case 'F':
            // 'F' holds a count and then that many sector numbers, so a first byte of 3 gives 4
            // bytes. 'B' holds a count and then a number and verdict pair for each sector, so 2
            // gives 5 bytes.
            return 1 + std::size_t{first};
        case 'B':
            return 1 + 2 * std::size_t{first};
        default:
            throw TransferError("The cartridge writer sent something it never sends");
    }
}

}  // namespace

void TWriterLine::Feed(const std::uint8_t* bytes, std::size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    // The length depends on both the type and the first payload byte, so two bytes must be in
    // before it is known. An unknown type throws here.
    while (pending_.size() >= 2) {
        const char type = static_cast<char>(pending_[0]);
        const std::size_t length = PayloadLength(type, pending_[1]);
        if (pending_.size() < 1 + length + 2) return;
        unsigned sum = 0;
        for (std::size_t i = 0; i < 1 + length; ++i) sum += pending_[i];
        if ((sum & 0xFFFFu) != (pending_[1 + length] | unsigned{pending_[2 + length]} << 8)) {
            throw TransferError("The cartridge writer's answer came garbled on the line");
        }
        frames_.push_back(
            {type,
             {pending_.begin() + 1, pending_.begin() + 1 + static_cast<std::ptrdiff_t>(length)}});
        // length + 3 covers the type byte, the payload and the two sum bytes.
        pending_.erase(pending_.begin(),
                       pending_.begin() + static_cast<std::ptrdiff_t>(length + 3));
    }
}

std::vector<TWriterFrame> TWriterLine::TakeFrames() {
    std::vector<TWriterFrame> frames;
    // The swap hands over the frames and leaves frames_ empty for the next Feed.
    frames.swap(frames_);
    return frames;
}

TCartridgeWriteExchange::TCartridgeWriteExchange(const TCartridgeImage& image,
                                                 std::size_t batchSize)
    : image_(image), batchSize_(batchSize) {
    for (const TSector& sector : image.sectors) sectorsToWrite += sector.InUse() ? 1 : 0;
}

std::vector<std::uint8_t> TCartridgeWriteExchange::Opening() const {
    std::vector<std::uint8_t> name(kCartridgeNameSize, ' ');
    if (!image_.sectors.empty()) {
        const TSectorBytes& first = image_.sectors.front().bytes;
        // The name is taken from offset 4 of the first sector's bytes; an empty image sends
        // spaces.
        std::copy_n(first.begin() + 4, kCartridgeNameSize, name.begin());
    }
    return name;
}

std::vector<std::uint8_t> TCartridgeWriteExchange::NextBatch() {
    // sent_ never passes places_.size(). Once everything has been sent, count is 0, and the batch
    // is then the single byte 0 that tells the writer to stop.
    const std::size_t count = std::min(batchSize_, places_.size() - sent_);
    const std::vector<TSectorPlace> batch(
        places_.begin() + static_cast<std::ptrdiff_t>(sent_),
        places_.begin() + static_cast<std::ptrdiff_t>(sent_ + count));
    sent_ += count;
    if (count == 0) finished_ = true;
    return WriterBatch(image_, batch);
}

std::vector<std::uint8_t> TCartridgeWriteExchange::Answer(const TWriterFrame& frame) {
    switch (frame.type) {
        case 'W':
            writeProtected = true;
            finished_ = true;
            return {};
        case 'F': {
            // This skips the payload's count byte.
            formatted.assign(frame.payload.begin() + 1, frame.payload.end());
            const TCartridgeWritePlan plan = PlaceSectors(image_, formatted);
            unplaced = plan.unplaced;
            // When any file is unplaced, places_ stays empty, so the first batch is already the 0
            // that ends the write and nothing is written.
            if (unplaced.empty()) places_ = plan.places;
            return NextBatch();
        }
        default:
            // The verdicts come in pairs after the count, a sector number and then its result. A
            // result of 0 counts the sector as written.
            for (std::size_t i = 1; i + 1 < frame.payload.size(); i += 2) {
                if (frame.payload[i + 1] == 0) {
                    ++sectorsWritten;
                } else {
                    failedSectors.push_back(frame.payload[i]);
                }
            }
            return NextBatch();
    }
}
