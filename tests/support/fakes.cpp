/*
 * Provides test doubles: a view that records log lines and progress, a clock set to a fixed time,
 * and a link that records written bytes and serves queued input. Each of TFakeLink's error
 * strings, when not empty, makes the matching call throw. holdSteps, holdAt and acceptLimit decide
 * how sending succeeds, and queued replies are handed out by Read.
 */
#include "fakes.h"

#include <cerrno>

#include "errors.h"

void TRecordingView::AppendLogLine(const std::string& line, bool select) {
    lines.push_back(line);
    selected.push_back(select);
}

void TRecordingView::ShowProgress(int newMaximum, int newPosition) {
    maximum = newMaximum;
    position = newPosition;
}

void TRecordingView::ShowPercent(const std::string& text) {
    percent = text;
}

std::vector<std::string> TRecordingView::Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : lines) messages.push_back(LogLineMessage(line));
    return messages;
}

void TFixedClock::Set(std::int64_t day, int hour, int minute, int second, int millisecond) {
    now.day = day;
    now.time = {static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                static_cast<std::uint16_t>(second), static_cast<std::uint16_t>(millisecond)};
}

void TFakeLink::Open(const TLineSettings& newSettings) {
    if (!openError.empty()) throw PortError(openError, EACCES);
    settings = newSettings;
    open = true;
    ++opens;
}

bool TFakeLink::HandOver(std::uint8_t byte, std::chrono::milliseconds) {
    if (!writeError.empty()) throw LinkError(writeError);
    written.push_back(byte);
    return true;
}

bool TFakeLink::Holding() const {
    // Holding applies while the byte at index holdAt is the last one written. For example, holdAt
    // 2 holds with three bytes written.
    return holdSteps > 0 && static_cast<long>(written.size()) == holdAt + 1;
}

bool TFakeLink::AwaitSent(std::chrono::milliseconds) {
    if (Holding()) {
        // Each held wait uses up one step, so the send fails holdSteps times before AwaitSent can
        // accept it.
        --holdSteps;
        return false;
    }
    // A negative acceptLimit accepts every byte. Otherwise a wait succeeds only while at most
    // acceptLimit bytes have been written.
    return acceptLimit < 0 || static_cast<long>(written.size()) <= acceptLimit;
}

void TFakeLink::DiscardUnsent() {
    // Drops the held byte, then trims anything beyond acceptLimit, undoing what AwaitSent refused.
    if (Holding()) written.pop_back();
    if (acceptLimit >= 0 && static_cast<long>(written.size()) > acceptLimit) {
        written.resize(static_cast<std::size_t>(acceptLimit));
    }
}

bool TFakeLink::AwaitInput(std::chrono::milliseconds) {
    return !incoming.empty() || ReplyDue();
}

std::size_t TFakeLink::Read(std::uint8_t* buffer, std::size_t maxCount) {
    if (!readError.empty()) throw TransferError(readError);
    // The next reply is released only once earlier input is used up. repliedAt_ records how many
    // bytes had been written when it was.
    if (incoming.empty() && ReplyDue()) {
        Deliver(replies.front());
        replies.pop_front();
        repliedAt_ = written.size();
    }
    std::size_t n = 0;
    // Copies at most maxCount bytes and returns 0 when nothing is queued.
    while (n < maxCount && !incoming.empty()) {
        buffer[n++] = incoming.front();
        incoming.pop_front();
    }
    return n;
}

void TFakeLink::Deliver(const std::vector<std::uint8_t>& bytes) {
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
}
