/*
 * Writes one byte with a stepped wait, where a step counts toward kWriteTimeout only while the
 * block is within its limit.
 */
#include "byte_write.h"

void TByteWriter::StartBlock(TBlockStart start) {
    start_ = start;
    goneInBlock_ = 0;
}

bool TByteWriter::WaitsWithoutLimit() const {
    if (start_ == TBlockStart::WithinTimeout) return false;
    const std::optional<std::size_t> unseen = link_.UnseenCapacity();
    // With 16 bytes the link may hold unseen, the first 16 bytes gone cost no steps; from the 17th
    // on the limit applies. An unknown bound never starts it.
    return !unseen || goneInBlock_ <= *unseen;
}

TByteResult TByteWriter::Write(std::uint8_t byte) {
    // 1100 ms in 50 ms steps gives 22 counted steps.
    constexpr int kStepsInTimeout = static_cast<int>(kWriteTimeout / kWaitStep);
    bool handedOver = false;
    for (int step = 0; step < kStepsInTimeout;) {
        if (!handedOver) handedOver = link_.HandOver(byte, kWaitStep);
        if (handedOver && link_.AwaitSent(kWaitStep)) {
            ++goneInBlock_;
            return TByteResult::Sent;
        }
        if (!control_.KeepGoing()) {
            link_.DiscardUnsent();
            return TByteResult::Stopped;
        }
        if (!WaitsWithoutLimit()) ++step;
    }
    link_.DiscardUnsent();
    return TByteResult::NotTaken;
}
