#include "byte_write.h"

TByteResult WriteByte(ISerialLink& link, ISendControl& control, std::uint8_t byte, TByteWait wait) {
    constexpr int kStepsInTimeout = static_cast<int>(kWriteTimeout / kWaitStep);
    bool handedOver = false;
    for (int step = 0; wait == TByteWait::WithoutLimit || step < kStepsInTimeout; ++step) {
        if (!handedOver) handedOver = link.HandOver(byte, kWaitStep);
        if (handedOver && link.AwaitSent(kWaitStep)) return TByteResult::Sent;
        if (!control.KeepGoing()) {
            link.DiscardUnsent();
            return TByteResult::Stopped;
        }
    }
    link.DiscardUnsent();
    return TByteResult::NotTaken;
}
