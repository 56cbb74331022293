#include "loader_link.h"

#include <algorithm>
#include <stdexcept>

#include "spectrum/fast_receiver.h"

namespace {

namespace receiver = spectrum::fast_receiver;

constexpr std::uint64_t kSlice = 2000;
// Far more than the receiver takes for a block and its answer.
constexpr std::uint64_t kWaitLimit = 7'000'000;
constexpr std::uint64_t kTStatesPerMs = 3500;
// An address the load never reaches, so that a run stops only for its T-states.
constexpr std::uint16_t kNowhere = 0x0000;
// What a byte becomes when it reaches a reader listening at another speed.
constexpr std::uint8_t kSpoilt = 0x5A;

}  // namespace

TLoaderLink::TLoaderLink(TLoaderRun& run, std::size_t bootstrapBytes, int romBaud,
                         std::map<int, double> clockFactors, int bytesAfterCtsFalls)
    : run_(run),
      bootstrapLeft_(bootstrapBytes),
      romBaud_(romBaud),
      clockFactors_(std::move(clockFactors)),
      bits_(run.machine, {romBaud, 1.0, bytesAfterCtsFalls, 2}) {}

std::optional<std::uint8_t> TLoaderLink::NextRomByte() {
    if (const std::optional<std::uint8_t> fastByte = bits_.TakeUnsent()) {
        return static_cast<std::uint8_t>(*fastByte ^ kSpoilt);
    }
    if (romQueue_.empty()) return std::nullopt;
    const std::uint8_t byte = romQueue_.front();
    romQueue_.pop_front();
    return byte;
}

void TLoaderLink::RunSlice() {
    const std::uint16_t pc = run_.machine.Get(regPC);
    const bool receiving = pc >= receiver::kStart && pc < receiver::kStart + receiver::kCode.size();
    if (receiving && !romQueue_.empty() && bits_.Unsent() == 0) {
        const std::uint8_t spoilt = romQueue_.front() ^ kSpoilt;
        romQueue_.pop_front();
        bits_.Send({&spoilt, 1});
    }
    run_.machine.RunUntil(kNowhere, kSlice);
}

bool TLoaderLink::HandOver(std::uint8_t byte, std::chrono::milliseconds) {
    if (bootstrapLeft_ > 0) {
        --bootstrapLeft_;
    } else if (fast_) {
        bits_.Send({&byte, 1});
    } else {
        romQueue_.push_back(byte);
        ++romPaceBytes;
    }
    return true;
}

// The limit in the Spectrum's time, so that a loader too slow for the PC's wait shows.
bool TLoaderLink::AwaitSent(std::chrono::milliseconds limit) {
    const std::uint64_t end =
        run_.machine.TStates() + static_cast<std::uint64_t>(limit.count()) * kTStatesPerMs;
    while (!romQueue_.empty() && run_.machine.TStates() < end) RunSlice();
    return romQueue_.empty();
}

void TLoaderLink::DiscardUnsent() {
    romQueue_.clear();
    bits_.DiscardUnsent();
}

std::size_t TLoaderLink::Read(std::uint8_t* buffer, std::size_t maxCount) {
    const std::uint64_t end = run_.machine.TStates() + kWaitLimit;
    while (answers_.empty() && run_.machine.TStates() < end) {
        RunSlice();
        // The ROM's byte output sends at the port's own speed.
        if (!fast_) answers_.insert(answers_.end(), run_.sent.begin(), run_.sent.end());
        run_.sent.clear();
        for (const std::uint8_t byte : bits_.TakeReceived()) {
            if (!lostAnswers.contains(answered_++ / 2)) answers_.push_back(byte);
        }
    }
    const std::size_t count = std::min(maxCount, answers_.size());
    std::copy_n(answers_.begin(), count, buffer);
    answers_.erase(answers_.begin(), answers_.begin() + static_cast<long>(count));
    return count;
}

void TLoaderLink::SetSpeed(int baud, int stopBits) {
    const bool fast = baud != romBaud_;
    if (fast && stopBits != 2) throw std::logic_error("the fast receiver needs two stop bits");
    if (fast && !fast_) fastSince_ = run_.machine.TStates();
    if (!fast && fast_) fastTStates += run_.machine.TStates() - fastSince_;
    fast_ = fast;
    const auto factor = clockFactors_.find(baud);
    bits_.SetSpeed(baud, factor == clockFactors_.end() ? 1.0 : factor->second);
}
