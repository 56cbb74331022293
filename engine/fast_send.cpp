#include "fast_send.h"

#include <algorithm>
#include <thread>

#include "errors.h"
#include "fast_block.h"
#include "spectrum/fast_receiver.h"

namespace {

namespace receiver = spectrum::fast_receiver;

constexpr auto kHandOverLimit = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(1);

void Write(ISerialLink& link, const std::vector<std::uint8_t>& frame) {
    for (std::uint8_t byte : frame) {
        if (!link.HandOver(byte, kHandOverLimit)) {
            throw TransferError("The Spectrum stopped taking bytes");
        }
    }
}

// True for ACK. Other bytes are skipped: the Interface 1 leaves a glitch on the line after
// it sends, which some ports read as a byte.
bool Accepted(ISerialLink& link, std::chrono::milliseconds answerLimit) {
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;
    do {
        std::uint8_t byte = 0;
        while (link.Read(&byte, 1) == 1) {
            if (byte == receiver::kACK) return true;
            if (byte == receiver::kNAK) return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace

TFastSendOutcome SendFast(ISerialLink& link, std::span<const std::uint8_t> stream,
                          std::chrono::milliseconds answerLimit) {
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
            const bool accepted = Accepted(link, answerLimit);
            // Bytes the Spectrum did not take must not start the next block.
            link.DiscardUnsent();
            if (accepted) break;
            if (++refusals == receiver::kTries) {
                outcome.fellBack = true;
                return outcome;
            }
            ++outcome.resends;
        }
        outcome.bytesTaken += length;
    }
    return outcome;
}
