#include "fast_send.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "errors.h"
#include "fast_block.h"
#include "spectrum/fast_receiver.h"

namespace {

namespace receiver = spectrum::fast_receiver;
using std::chrono::milliseconds;

constexpr auto kHandOverLimit = std::chrono::seconds(5);
constexpr auto kPollInterval = milliseconds(5);
// A frame's bytes and its answer each take eleven bit times (two stop bits).
constexpr int kBitsPerByte = 11;
constexpr milliseconds kMargin(250);
// A try that hears nothing: its wait, its quiet spells and its answer.
constexpr milliseconds kTryAtMost = kFastFirstByteWait + milliseconds(20);
// The receiver's giving up after its last refusal: eleven quiet spells of 2.8 ms, and more
// when an adapter's bytes trickle in.
constexpr milliseconds kGivingUp(150);

enum class TAnswer { Accepted, Refused, None, Stopped };

void Write(ISerialLink& link, const std::vector<std::uint8_t>& frame) {
    for (std::uint8_t byte : frame) {
        if (!link.HandOver(byte, kHandOverLimit)) {
            throw TransferError("The Spectrum stopped taking bytes");
        }
    }
}

// Drops what has come in; false when the control says stop.
bool DropInputFor(ISerialLink& link, milliseconds time, ISendControl& control) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    std::uint8_t byte = 0;
    do {
        while (link.Read(&byte, 1) == 1) {
        }
        if (!control.KeepGoing()) return false;
        link.AwaitInput(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    while (link.Read(&byte, 1) == 1) {
    }
    return true;
}

milliseconds FrameTime(std::size_t frameBytes, int baud) {
    return milliseconds(static_cast<long>(frameBytes) * kBitsPerByte * 1000 / baud);
}

// The latest the Spectrum answers a frame: the longer of the whole frame and its wait in
// vain for the first byte.
milliseconds AnswerLimit(std::size_t frameBytes, int baud) {
    return std::max(FrameTime(frameBytes, baud), kFastFirstByteWait) + kMargin;
}

// An answer counts only with the check byte for this block and try; anything else means the
// two ends no longer agree on where they stand. Bytes before an answer are skipped: the
// Interface 1 leaves a glitch on the line after it sends, which some ports read as a byte.
TAnswer Answer(ISerialLink& link, milliseconds answerLimit, ISendControl& control,
               std::size_t blockNumber, unsigned refusals) {
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;
    std::optional<std::uint8_t> code;
    do {
        std::uint8_t byte = 0;
        while (link.Read(&byte, 1) == 1) {
            if (!code) {
                if (byte == receiver::kACK || byte == receiver::kNAK ||
                    byte == receiver::kTIMED_OUT) {
                    code = byte;
                }
                continue;
            }
            if (byte != FastAnswerCheck(*code, blockNumber, receiver::kTries - refusals)) {
                return TAnswer::None;
            }
            if (*code == receiver::kACK) return TAnswer::Accepted;
            if (*code == receiver::kNAK) return TAnswer::Refused;
            // The receiver heard nothing in its try: it may be a try ahead of the PC.
            return TAnswer::None;
        }
        if (!control.KeepGoing()) return TAnswer::Stopped;
        link.AwaitInput(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return TAnswer::None;
}

}  // namespace

TFastSendOutcome SendFast(ISerialLink& link, std::span<const std::uint8_t> stream, int baud,
                          ISendControl& control,
                          const std::function<void(std::size_t bytesTaken)>& taken) {
    TFastSendOutcome outcome;
    for (std::size_t blockNumber = 0; blockNumber < FastBlockCount(stream.size()); ++blockNumber) {
        const std::span<const std::uint8_t> data = FastBlockData(stream, blockNumber);
        const std::vector<std::uint8_t> frame = FastBlockFrame(data, blockNumber);
        unsigned refusals = 0;
        for (;;) {
            Write(link, frame);
            const TAnswer answer =
                Answer(link, AnswerLimit(frame.size(), baud), control, blockNumber, refusals);
            // Bytes the Spectrum did not take must not start the next block.
            link.DiscardUnsent();
            if (answer == TAnswer::Accepted) break;
            if (answer == TAnswer::Stopped) {
                outcome.stopped = true;
                return outcome;
            }
            if (answer == TAnswer::None) {
                // The receiver gives up after its tries, each waiting for a first byte, the
                // first perhaps taking this frame.
                outcome.fellBack = true;
                outcome.answerLost = true;
                outcome.stopped = !DropInputFor(
                    link, FrameTime(frame.size(), baud) + receiver::kTries * kTryAtMost + kMargin,
                    control);
                return outcome;
            }
            if (++refusals == receiver::kTries) {
                // Its last quiet spell, taking in what an adapter still held.
                outcome.fellBack = true;
                outcome.stopped = !DropInputFor(link, kGivingUp, control);
                return outcome;
            }
            ++outcome.resends;
        }
        outcome.bytesTaken += data.size();
        if (taken) taken(outcome.bytesTaken);
    }
    return outcome;
}
