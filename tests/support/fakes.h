#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "activity_log.h"
#include "cancel_token.h"
#include "clock.h"
#include "serial_link.h"
#include "transfer_context.h"
#include "transfer_view.h"

// A view that records what it is shown.
class TRecordingView : public ITransferView {
  public:
    void AppendLogLine(const std::string& line, bool select) override;
    void ShowProgress(int maximum, int position) override;
    void ShowPercent(const std::string& text) override;
    void RepaintPendingNow() override { ++repaints; }

    // The message part of each line, after the date and time.
    std::vector<std::string> Messages() const;

    std::vector<std::string> lines;
    std::vector<bool> selected;
    int maximum = 100;
    int position = 0;
    std::string percent = "0%";
    int repaints = 0;
};

// A clock that reads what the test sets; the date and time texts are fixed.
class TFixedClock : public IClock {
  public:
    TClockReading Now() override { return now; }
    std::string DateText() override { return "16/12/2026"; }
    std::string TimeText() override { return "10:20:30"; }
    std::string DecimalSeparator() override { return separator; }

    void Set(std::int64_t day, int hour, int minute, int second, int millisecond);

    TClockReading now;
    std::string separator = ".";
};

// A serial port held in memory: bytes to deliver, bytes written, and a peer that can
// stop taking bytes after a given number.
class TFakeLink : public ISerialLink {
  public:
    void Open(const TLineSettings& settings) override;
    void Close() override {
        open = false;
        ++closes;
    }
    bool IsOpen() const override { return open; }
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override;
    bool AwaitSent(std::chrono::milliseconds limit) override;
    void DiscardUnsent() override;
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override;
    bool AwaitInput(std::chrono::milliseconds) override;
    void SetSpeed(int baud, int stopBits) override { speeds.emplace_back(baud, stopBits); }
    std::string AdapterWarning() const override { return adapterWarning; }

    void Deliver(const std::vector<std::uint8_t>& bytes);

    bool open = false;
    int opens = 0;
    int closes = 0;
    TLineSettings settings;
    std::string openError;              // non-empty: Open throws this as a PortError
    std::string writeError;             // non-empty: HandOver throws this as a LinkError
    std::string readError;              // non-empty: Read throws this
    long acceptLimit = -1;              // >= 0: bytes after this many are never sent
    std::string adapterWarning;         // what AdapterWarning says
    long holdAt = -1;                   // >= 0: the byte at this place is sent only after
    long holdSteps = 0;                 //   this many steps of waiting
    std::vector<std::uint8_t> written;  // bytes sent, in order
    std::deque<std::uint8_t> incoming;
    std::vector<std::pair<int, int>> speeds;  // every change of speed and stop bits
    // A peer's replies, each coming in once bytes have been written since the last.
    std::deque<std::vector<std::uint8_t>> replies;

  private:
    bool Holding() const;
    bool ReplyDue() const { return !replies.empty() && written.size() != repliedAt_; }

    std::size_t repliedAt_ = 0;
};

// A view, clock and link with a log over them, and a transfer context on a fresh state.
struct TEngineFixture {
    TRecordingView view;
    TFixedClock clock;
    TFakeLink link;
    TActivityLog log{view, clock};
    TTransferState state;
    TTransferContext context{state, log, link, {}};
    TCancelToken uninterrupted;
};
