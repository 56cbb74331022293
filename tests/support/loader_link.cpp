#include "loader_link.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::uint64_t kSlice = 2000;
// Far more than the loader takes for a byte, or the receiver for a block and its answer.
constexpr std::uint64_t kWaitLimit = 7'000'000;
// An address the load never reaches, so that a run stops only for its T-states.
constexpr std::uint16_t kNowhere = 0x0000;

}  // namespace

TLoaderLink::TLoaderLink(TLoaderRun& run, std::size_t bootstrapBytes, int romBaud,
                         std::map<int, double> clockFactors, int bytesAfterCtsFalls)
    : run_(run),
      bootstrapLeft_(bootstrapBytes),
      romBaud_(romBaud),
      clockFactors_(std::move(clockFactors)),
      bits_(run.machine, {romBaud, 1.0, bytesAfterCtsFalls, 2}) {}

std::optional<std::uint8_t> TLoaderLink::NextRomByte() {
    if (fast_ || romQueue_.empty()) return std::nullopt;
    const std::uint8_t byte = romQueue_.front();
    romQueue_.pop_front();
    return byte;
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

bool TLoaderLink::AwaitSent(std::chrono::milliseconds) {
    const std::uint64_t end = run_.machine.TStates() + kWaitLimit;
    while (!romQueue_.empty() && run_.machine.TStates() < end) {
        run_.machine.RunUntil(kNowhere, kSlice);
    }
    return romQueue_.empty();
}

void TLoaderLink::DiscardUnsent() {
    romQueue_.clear();
    bits_.DiscardUnsent();
}

std::size_t TLoaderLink::Read(std::uint8_t* buffer, std::size_t maxCount) {
    if (fast_) {
        const std::uint64_t end = run_.machine.TStates() + kWaitLimit;
        while (answers_.empty() && run_.machine.TStates() < end) {
            run_.machine.RunUntil(kNowhere, kSlice);
            const std::vector<std::uint8_t> sent = bits_.TakeReceived();
            answers_.insert(answers_.end(), sent.begin(), sent.end());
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
