/*
 * Cuts the reader's byte stream into frames. Feed appends to pending_ and calls TakeFrame until it
 * returns false. That happens when every pending byte is used or the front frame is still
 * incomplete, and such a partial frame waits for the next Feed. Each take either skips one byte or
 * consumes a whole frame, handing sectors to the reads and keeping the latest pass end.
 */
#include "cartridge_line.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSectorFrame = 'S';
constexpr std::uint8_t kPassFrame = 'P';
constexpr std::size_t kPassPayload = 4;
constexpr std::size_t kSumSize = 2;

std::size_t PayloadSize(std::uint8_t type) {
    if (type == kSectorFrame) return kSectorSize;
    if (type == kPassFrame) return kPassPayload;
    return 0;
}

}  // namespace

void TCartridgeLine::Feed(const std::uint8_t* bytes, std::size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    while (TakeFrame()) {
    }
    // Bytes taken are dropped in one go, not one frame at a time.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(front_));
    front_ = 0;
}

bool TCartridgeLine::TakeFrame() {
    if (front_ >= pending_.size()) return false;
    const std::uint8_t* frame = pending_.data() + front_;
    const std::size_t payload = PayloadSize(frame[0]);
    if (payload == 0) {
        ++front_;
        ++skipped_;
        return true;
    }
    // A pass frame, for example, takes 1 + 4 + 2 = 7 bytes.
    const std::size_t whole = 1 + payload + kSumSize;
    if (pending_.size() - front_ < whole) return false;
    unsigned sum = 0;
    // The sum covers the type byte and the payload: indices 0 through payload inclusive.
    for (std::size_t i = 0; i <= payload; ++i) sum += frame[i];
    const unsigned sent = frame[payload + 1] + 256u * frame[payload + 2];
    if ((sum & 0xFFFF) != sent) {
        ++front_;
        ++skipped_;
        return true;
    }
    if (frame[0] == kSectorFrame) {
        TSector sector;
        std::copy_n(frame + 1, kSectorSize, sector.bytes.begin());
        reads_.Add(sector);
    } else {
        lastPass_.writeProtected = frame[1] != 0;
        lastPass_.passes = frame[2];
        lastPass_.badReads = frame[3];
        // Any ending byte above Broken's 4 is taken as Broken.
        lastPass_.ending = frame[4] <= static_cast<std::uint8_t>(TReaderEnding::Broken)
                               ? static_cast<TReaderEnding>(frame[4])
                               : TReaderEnding::Broken;
        passSeen_ = true;
    }
    front_ += whole;
    return true;
}
