/*
 * Simulates, a quarter bit at a time, a PC sending bytes through a serial adapter to an Interface
 * 1. Bytes go on the line while CTS is up and a few after it falls; the Spectrum side takes each
 * when ready, keeps one late byte in its store, or loses it. HandOver, AwaitSent and RunOut
 * advance simulated time, and SecondsTaking and PaceKept report afterwards.
 */
#include "line_model.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr int kBitsPerByte = 10;  // start, 8 data bits, stop, as the PC sends
constexpr int kDataEndBits = 9;   // CTS falls after the data bits
// The one-byte store catches a byte that starts 1 to 5 bit times after CTS fell.
constexpr int kStoreFromBits = 1;
constexpr int kStoreToBits = 5;
constexpr std::size_t kDriverQueue = 4096;
constexpr std::size_t kChipFifo = 256;
constexpr std::size_t kPseudoTerminalQueue = 20480;
// The adapter's own state is looked at this many times a bit.
constexpr int kTicksPerBit = 4;

// How many bytes each adapter class still puts on the line after CTS falls; TickAdapter caps it at
// what is queued.
int OverrunAfterCtsFalls(TAdapterClass adapter) {
    switch (adapter) {
        case TAdapterClass::ExactReport:
            return 3;
        case TAdapterClass::ChipFifo:
            return 1;
        case TAdapterClass::PseudoTerminal:
            return 0;
    }
    return 0;
}

}  // namespace

std::string AdapterClassName(TAdapterClass adapter) {
    switch (adapter) {
        case TAdapterClass::ExactReport:
            return "exact report (FTDI-like)";
        case TAdapterClass::ChipFifo:
            return "256-byte FIFO (pl2303/ch341-like)";
        case TAdapterClass::PseudoTerminal:
            return "pseudo-terminal";
    }
    return {};
}

// Bytes a second the Interface 1 takes at that speed; any other baud throws, so the constructor
// and PaceKept throw for it too.
double InterfacePace(int baud) {
    if (baud == 19200) return 1174;
    if (baud == 9600) return 605;
    throw std::invalid_argument("no measured pace at " + std::to_string(baud) + " baud");
}

// At 19200 baud a bit is 52083 ns, a tick 13020 ns and the Spectrum side's cycle per byte 851788
// ns.
TLineModel::TLineModel(TAdapterClass adapter, int baud, TSpectrumScript script)
    : adapter_(adapter),
      baud_(baud),
      bitNs_(kSecond / baud),
      tickNs_(bitNs_ / kTicksPerBit),
      cycleNs_(static_cast<std::int64_t>(kSecond / InterfacePace(baud))),
      script_(std::move(script)) {}

std::optional<std::size_t> TLineModel::UnseenCapacity() const {
    switch (adapter_) {
        case TAdapterClass::ExactReport:
            return 0;
        case TAdapterClass::ChipFifo:
            return kChipFifo + 1;  // and the byte the Interface 1's store catches
        case TAdapterClass::PseudoTerminal:
            return std::nullopt;
    }
    return 0;
}

// Time here is simulated: the limit is in model nanoseconds, and done is tested before each tick,
// so a condition already met returns at once.
template <typename Condition>
bool TLineModel::RunUntil(Condition done, std::chrono::milliseconds limit) {
    const std::int64_t end =
        now_ + std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
    while (!done()) {
        if (now_ >= end) return false;
        now_ += tickNs_;
        Tick();
    }
    return true;
}

bool TLineModel::HandOver(std::uint8_t byte, std::chrono::milliseconds limit) {
    const std::size_t room =
        adapter_ == TAdapterClass::PseudoTerminal ? kPseudoTerminalQueue : kDriverQueue;
    // The room differs by class; while the queue is full, time runs so the line can drain it.
    if (!RunUntil([&] { return driverQueue_.size() < room; }, limit)) return false;
    driverQueue_.push_back(byte);
    FeedChip();
    return true;
}

bool TLineModel::AwaitSent(std::chrono::milliseconds limit) {
    switch (adapter_) {
        // The exact-report class also waits for the line to go idle; the chip class only until the
        // driver has handed everything to the chip, which may still hold bytes.
        case TAdapterClass::ExactReport:
            return RunUntil([&] { return driverQueue_.empty() && !onLine_; }, limit) &&
                   AwaitPoll(limit);
        case TAdapterClass::ChipFifo:
            return RunUntil([&] { return driverQueue_.empty(); }, limit) && AwaitPoll(limit);
        case TAdapterClass::PseudoTerminal:
            return true;
    }
    return false;
}

bool TLineModel::AwaitPoll(std::chrono::milliseconds limit) {
    if (pollNs_ == 0) return true;
    // Rounds up to the next poll boundary: with pollNs_ 1 ms, 2.3 ms gives 3 ms and exactly 2 ms
    // stays.
    const std::int64_t poll = (now_ + pollNs_ - 1) / pollNs_ * pollNs_;
    return RunUntil([&] { return now_ >= poll; }, limit);
}

void TLineModel::FeedChip() {
    if (adapter_ != TAdapterClass::ChipFifo) return;
    while (!driverQueue_.empty() && chip_.size() < kChipFifo) {
        chip_.push_back(driverQueue_.front());
        driverQueue_.pop_front();
    }
}

std::deque<std::uint8_t>& TLineModel::Sending() {
    return adapter_ == TAdapterClass::ChipFifo ? chip_ : driverQueue_;
}

bool TLineModel::CtsUp() const {
    // Once stopAfter bytes are taken CTS stays down for good, whatever the time.
    if (script_.stopAfter && taken_.size() >= *script_.stopAfter) return false;
    return now_ >= readyAt_ && !store_;
}

void TLineModel::Tick() {
    TickSpectrum();
    TickAdapter();
}

// Between bytes: a pause the script asks for, or the byte its store caught.
void TLineModel::TickSpectrum() {
    if (now_ < readyAt_) return;
    // Pauses are keyed by the count taken and run once; a pause before the first byte is left out
    // of pausedSeconds_, as timing starts at the first take.
    if (const auto pause = script_.pauseBefore.find(taken_.size());
        pause != script_.pauseBefore.end()) {
        readyAt_ = now_ + static_cast<std::int64_t>(pause->second * kSecond);
        if (!taken_.empty()) pausedSeconds_ += pause->second;
        script_.pauseBefore.erase(pause);
        return;
    }
    if (store_ && !(script_.stopAfter && taken_.size() >= *script_.stopAfter)) {
        Take(*store_);
        store_.reset();
        readyAt_ = now_ + cycleNs_;
    }
}

void TLineModel::TickAdapter() {
    if (adapter_ == TAdapterClass::PseudoTerminal) {
        // No line and no CTS: the far end reads a byte when it wants one.
        if (CtsUp() && !driverQueue_.empty()) {
            Take(driverQueue_.front());
            driverQueue_.pop_front();
            readyAt_ = now_ + cycleNs_;
        }
        return;
    }
    // The overrun budget is fixed once per CTS fall, never above what is still waiting to go.
    if (!fallSeen_ && now_ >= ctsFellAt_) {
        fallSeen_ = true;
        overrunLeft_ =
            std::min<int>(OverrunAfterCtsFalls(adapter_), static_cast<int>(Sending().size()));
    }
    if (onLine_ && now_ >= lineFreeAt_) onLine_.reset();
    FeedChip();
    if (onLine_ || Sending().empty()) return;
    const bool ctsUp = CtsUp();
    if (!ctsUp && overrunLeft_ == 0) return;
    if (!ctsUp) --overrunLeft_;
    onLine_ = Sending().front();
    Sending().pop_front();
    // The byte reaches the Spectrum as it goes on the line; the line stays busy for ten bit times.
    lineFreeAt_ = now_ + kBitsPerByte * bitNs_;
    ArriveAtSpectrum(*onLine_);
}

void TLineModel::ArriveAtSpectrum(std::uint8_t byte) {
    if (CtsUp()) {
        Take(byte);
        // CTS falls nine bit times after a byte is taken, and clearing fallSeen_ makes TickAdapter
        // note that fall.
        ctsFellAt_ = now_ + kDataEndBits * bitNs_;
        fallSeen_ = false;
        readyAt_ = now_ + cycleNs_;
        return;
    }
    // At 19200 baud the store catches a byte 52083 to 260415 ns after CTS fell; arriving outside
    // that, or with the store full, it is lost.
    const bool inStoreWindow = ctsFellAt_ >= 0 && now_ >= ctsFellAt_ + kStoreFromBits * bitNs_ &&
                               now_ <= ctsFellAt_ + kStoreToBits * bitNs_;
    if (inStoreWindow && !store_) {
        store_ = byte;
    } else {
        ++lost_;
    }
}

void TLineModel::Take(std::uint8_t byte) {
    taken_.push_back(byte);
    takenAt_.push_back(now_);
}

bool TLineModel::RunOut(std::chrono::milliseconds limit) {
    return RunUntil([&] { return driverQueue_.empty() && chip_.empty() && !onLine_ && !store_; },
                    limit);
}

double TLineModel::SecondsTaking() const {
    // Fewer than two takes give no span, so 0.
    if (takenAt_.size() < 2) return 0;
    return static_cast<double>(takenAt_.back() - takenAt_.front()) / kSecond;
}

double TLineModel::PaceKept() const {
    const double busy = SecondsTaking() - pausedSeconds_;
    if (busy <= 0) return 0;
    // Intervals between takes over time spent taking, against the measured pace: 1175 bytes in 1 s
    // at 19200 gives 1174 / 1 / 1174, so 1.
    return static_cast<double>(taken_.size() - 1) / busy / InterfacePace(baud_);
}
