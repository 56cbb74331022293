#include "fast_send.h"

#include <algorithm>

#include "errors.h"
#include "fast_block.h"
#include "spectrum/fast_receiver.h"

namespace {

namespace receiver = spectrum::fast_receiver;

constexpr auto kHandOverLimit = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

enum class TAnswer { Accepted, Refused, Stopped };

void Write(ISerialLink& link, const std::vector<std::uint8_t>& frame) {
    for (std::uint8_t byte : frame) {
        if (!link.HandOver(byte, kHandOverLimit)) {
            throw TransferError("The Spectrum stopped taking bytes");
        }
    }
}

// No answer in time is a refusal. Other bytes are skipped: the Interface 1 leaves a glitch
// on the line after it sends, which some ports read as a byte.
TAnswer Answer(ISerialLink& link, std::chrono::milliseconds answerLimit, ISendControl& control) {
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;
    do {
        std::uint8_t byte = 0;
        while (link.Read(&byte, 1) == 1) {
            if (byte == receiver::kACK) return TAnswer::Accepted;
            if (byte == receiver::kNAK) return TAnswer::Refused;
        }
        if (!control.KeepGoing()) return TAnswer::Stopped;
        link.AwaitInput(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return TAnswer::Refused;
}

}  // namespace

TFastSendOutcome SendFast(ISerialLink& link, std::span<const std::uint8_t> stream,
                          std::chrono::milliseconds answerLimit, ISendControl& control,
                          const std::function<void(std::size_t bytesTaken)>& taken) {
    TFastSendOutcome outcome;
    std::size_t blockNumber = 0;
    while (outcome.bytesTaken < stream.size()) {
        const std::size_t length =
            std::min<std::size_t>(receiver::kBlock_size, stream.size() - outcome.bytesTaken);
        const std::vector<std::uint8_t> frame =
            FastBlockFrame(stream.subspan(outcome.bytesTaken, length), blockNumber++);
        unsigned refusals = 0;
        for (;;) {
            Write(link, frame);
            const TAnswer answer = Answer(link, answerLimit, control);
            // Bytes the Spectrum did not take must not start the next block.
            link.DiscardUnsent();
            if (answer == TAnswer::Stopped) {
                outcome.stopped = true;
                return outcome;
            }
            if (answer == TAnswer::Accepted) break;
            if (++refusals == receiver::kTries) {
                outcome.fellBack = true;
                return outcome;
            }
            ++outcome.resends;
        }
        outcome.bytesTaken += length;
        if (taken) taken(outcome.bytesTaken);
    }
    return outcome;
}
