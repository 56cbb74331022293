/*
 * A serial link whose far end is emulated Spectrum code. HandOver puts bytes on the line bit by
 * bit, and Read runs the Z80 until it sends bytes back.
 */
#include "z80_port.h"

#include <algorithm>

bool TZ80Port::HandOver(std::uint8_t byte, std::chrono::milliseconds) {
    // Every call takes a place, even a dropped byte, so the set positions follow hand-over order.
    const std::size_t place = handedOver_++;
    if (dropped.contains(place)) return true;
    if (flipped.contains(place)) byte ^= 0x08;
    bits_.Send({&byte, 1});
    for (std::size_t n = doubled.count(place); n > 0; --n) bits_.Send({&byte, 1});
    return true;
}

std::size_t TZ80Port::Read(std::uint8_t* buffer, std::size_t maxCount) {
    const std::uint64_t end = machine_.TStates() + kAnswerWithin;
    // Runs slices of 10000 T-states until bytes are pending, stopAt is reached or kAnswerWithin
    // has passed. Once returned is set, nothing more runs.
    while (pending_.empty() && !returned && machine_.TStates() < end) {
        returned = machine_.RunUntil(stopAt_, 10000);
        const std::vector<std::uint8_t> sent = bits_.TakeReceived();
        for (std::uint8_t byte : sent) {
            if (!lostAnswers.contains(answered_++)) pending_.push_back(byte);
        }
    }
    // Bytes beyond maxCount stay pending for the next read.
    const std::size_t count = std::min(maxCount, pending_.size());
    std::copy_n(pending_.begin(), count, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count));
    return count;
}
