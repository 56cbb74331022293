/*
 * Simulates the PC side of the Interface 1's RS-232 line, timed in Spectrum T-states, by hooking
 * the machine's port handlers. Send queues bytes. AdvanceTo starts each frame once the line is
 * free and CTS or leftover credit allows, so a read of port 0xF7 sees the bit on the line at that
 * instant. Writes of bit 0 are kept as level changes, which DecodeUpTo turns into bytes when
 * TakeReceived asks. Times are doubles, so bit times need not be whole T-states.
 */
#include "serial_bits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpectrumHz = 3500000.0;
constexpr std::uint16_t kControlPort = 0xEF;
constexpr std::uint16_t kDataPort = 0xF7;
constexpr std::uint8_t kCts = 0x10;

}  // namespace

TSerialBits::TSerialBits(TZ80Machine& machine, TLineTiming timing)
    : machine_(machine), timing_(timing) {
    // The Interface 1 decodes its ports from the low address byte alone; other ports are
    // left to what answered them before.
    machine_.readPort = [this, other = machine_.readPort](std::uint16_t port) -> std::uint8_t {
        // Ports the earlier handler would answer still reach it; with none, a read gives 0xFF.
        if ((port & 0xFF) != kDataPort) return other ? other(port) : 0xFF;
        if (port >= 0x4000 && port < 0x8000) ++contendedReads_;
        return SpaceAt(static_cast<double>(machine_.Now())) ? 0x80 : 0x00;
    };
    machine_.writePort = [this, other = machine_.writePort](std::uint16_t port,
                                                            std::uint8_t value) {
        const double now = static_cast<double>(machine_.Now());
        if ((port & 0xFF) == kControlPort) {
            // Frames due before this write start under the old CTS level.
            AdvanceTo(now);
            const bool up = (value & kCts) != 0;
            if (up && !cts_) ctsRoseAt_ = now;
            // Only bytes already in the adapter go after CTS falls.
            if (!up && cts_) {
                // The credit is capped by what is queued: with 2 allowed and 1 queued, only 1 more
                // byte goes.
                credit_ = std::min(timing_.bytesAfterCtsFalls, static_cast<int>(queue_.size()));
            }
            cts_ = up;
        } else if ((port & 0xFF) == kDataPort) {
            Written(now, (value & 1) != 0);
        } else if (other) {
            other(port, value);
        }
    };
}

double TSerialBits::BitTime() const {
    // At 57600 baud a bit is about 60.76 T-states; a clockFactor of 1.01 shortens it to about
    // 60.16.
    return kSpectrumHz / timing_.baud / timing_.clockFactor;
}

void TSerialBits::Send(std::span<const std::uint8_t> bytes) {
    const double now = static_cast<double>(machine_.Now());
    AdvanceTo(now);
    // Only an empty queue sets the time, so a byte never starts before it was sent, and later
    // bytes follow the frame ahead.
    if (queue_.empty()) queuedAt_ = now;
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
}

// Frames follow each other as the adapter's rules allow: a new byte starts when the line is
// free and CTS is up (or while the bytes an adapter sends after CTS falls last).
void TSerialBits::AdvanceTo(double now) {
    // A start bit, 8 data bits and the stop bits: with 2 stop bits at 57600 baud that is about 668
    // T-states.
    const double frameLength = (1 + 8 + timing_.stopBits) * BitTime();
    for (;;) {
        if (busy_) {
            if (now < frameStart_ + frameLength) return;
            busy_ = false;
            // The line frees at the frame's exact end rather than at now, so back-to-back frames
            // do not drift.
            lineFreeAt_ = frameStart_ + frameLength;
        }
        if (queue_.empty()) return;
        double start = std::max(lineFreeAt_, queuedAt_);
        if (cts_) {
            start = std::max(start, ctsRoseAt_);
        } else if (credit_ > 0) {
            --credit_;
        } else {
            return;
        }
        // The credit taken above is handed back, so a frame that cannot start yet costs none.
        if (start > now) {
            // CTS may still change before then; decide when the time comes.
            if (!cts_) ++credit_;
            return;
        }
        if (!cts_) ++sentAfterCtsFell_;
        busy_ = true;
        frameStart_ = start;
        byte_ = queue_.front();
        queue_.pop_front();
    }
}

bool TSerialBits::SpaceAt(double now) {
    AdvanceTo(now);
    if (!busy_) return false;
    // Bit 0 is the start bit and always a space. Bits 1 to 8 carry the byte low bit first, a 0
    // being a space. Stop bits and an idle line are marks.
    const auto bit = static_cast<int>(std::floor((now - frameStart_) / BitTime()));
    if (bit == 0) return true;
    if (bit >= 1 && bit <= 8) return ((byte_ >> (bit - 1)) & 1) == 0;
    return false;
}

void TSerialBits::Written(double now, bool space) {
    // Only changes are kept, and the line starts as a mark, so a first write of a mark is kept but
    // adds nothing.
    if (!written_.empty() && written_.back().second == space) return;
    written_.emplace_back(now, space);
}

void TSerialBits::DecodeUpTo(double now) {
    const double bit = BitTime();
    auto levelAt = [&](double t) {
        bool space = false;
        for (const auto& [when, level] : written_) {
            if (when > t) break;
            space = level;
        }
        return space;
    };
    // Each change to a space is taken as a start bit. Data bits are sampled mid-bit at 1.5 + i bit
    // times and the stop bit at 9.5. With a start at 1000 and 60-T-state bits, bit 0 is read at
    // 1090 and the stop bit at 1570.
    while (decodedTo_ < written_.size()) {
        const auto [start, space] = written_[decodedTo_];
        if (!space) {
            ++decodedTo_;
            continue;
        }
        // A frame is decoded only once 10 bit times have passed, so a half-written byte waits for
        // a later call.
        if (start + 10 * bit > now) return;
        std::uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) {
            if (!levelAt(start + (1.5 + i) * bit)) byte |= static_cast<std::uint8_t>(1 << i);
        }
        if (levelAt(start + 9.5 * bit)) framingError_ = true;
        received_.push_back(byte);
        // Changes inside the frame just decoded are skipped, so data bits are not taken for new
        // start bits.
        while (decodedTo_ < written_.size() && written_[decodedTo_].first < start + 9.5 * bit) {
            ++decodedTo_;
        }
    }
}

std::vector<std::uint8_t> TSerialBits::TakeReceived() {
    DecodeUpTo(static_cast<double>(machine_.Now()));
    // The store is emptied, so each byte is returned once.
    return std::exchange(received_, {});
}
