#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serial_link.h"

// The line between the PC and a Spectrum in LOAD *"b", simulated in the test's own process
// on simulated time, behind the engine's link interface. Time moves only while the engine
// waits (HandOver, AwaitSent), one bit time of the line at a time.
//
// The Interface 1 as its ROM behaves: CTS up only while it waits for a byte; CTS down after
// that byte's data bits; a byte that starts within the next 1 to 5 bit times is caught in
// its one-byte store, which the next read empties without raising CTS; any other byte
// arriving while CTS is down is lost. It takes bytes no faster than its measured pace.
//
// The adapter in front of it is one of three classes:
enum class TAdapterClass {
    // Reports exactly when a byte has left; with more queued it sends up to 3 bytes after
    // CTS falls (as FTDI chips do).
    ExactReport,
    // Reports a byte gone once it is in the chip's 256-byte FIFO; sends one byte more
    // after CTS falls (pl2303, ch341).
    ChipFifo,
    // A pseudo-terminal: a queue of some 20 KB that reports nothing and loses nothing; the
    // far end takes a byte whenever it wants one.
    PseudoTerminal,
};

std::string AdapterClassName(TAdapterClass adapter);

// The Interface 1's pace in bytes a second at the speeds measured: 1174 at 19200, 605 at
// 9600 (see the Spectrum-side facts).
double InterfacePace(int baud);

// What the Spectrum does besides taking bytes.
struct TSpectrumScript {
    // Seconds the Spectrum takes nothing before the byte at this place of the stream, as a
    // loader that runs between blocks.
    std::map<std::size_t, double> pauseBefore;
    // Takes no byte after this many, as after BREAK.
    std::optional<std::size_t> stopAfter;
};

class TLineModel : public ISerialLink {
  public:
    TLineModel(TAdapterClass adapter, int baud, TSpectrumScript script = {});

    // A USB driver learns that its bytes have gone only when it next asks the adapter:
    // AwaitSent then returns at the first multiple of poll after they have.
    void SetDriverPoll(std::chrono::microseconds poll) { pollNs_ = poll.count() * 1000; }

    void Open(const TLineSettings&) override { open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override;
    bool AwaitSent(std::chrono::milliseconds limit) override;
    void DiscardUnsent() override { driverQueue_.clear(); }
    std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
    bool AwaitInput(std::chrono::milliseconds) override { return false; }
    // The sends modelled here keep to one speed.
    void SetSpeed(int, int) override {}
    std::optional<std::size_t> UnseenCapacity() const override;

    // Lets the line run on after the PC's end has closed, as the bytes already given to the
    // system still go, until none is left or limit has passed; true when none is left.
    bool RunOut(std::chrono::milliseconds limit);
    // The bytes the Spectrum took, in order, and those the line lost.
    const std::vector<std::uint8_t>& Taken() const { return taken_; }
    std::size_t Lost() const { return lost_; }
    // Simulated seconds from the first byte taken to the last.
    double SecondsTaking() const;
    // The share of the Interface 1's pace kept while it was taking bytes, pauses left out.
    double PaceKept() const;

  private:
    // Moves time on by one bit time; the condition is checked before each step.
    template <typename Condition>
    bool RunUntil(Condition done, std::chrono::milliseconds limit);
    void Tick();
    bool AwaitPoll(std::chrono::milliseconds limit);
    void TickSpectrum();
    void TickAdapter();
    void ArriveAtSpectrum(std::uint8_t byte);
    void Take(std::uint8_t byte);
    bool CtsUp() const;
    std::deque<std::uint8_t>& Sending();
    void FeedChip();

    TAdapterClass adapter_;
    int baud_;
    std::int64_t bitNs_;
    std::int64_t tickNs_;
    std::int64_t cycleNs_;
    TSpectrumScript script_;
    bool open_ = false;
    std::int64_t now_ = 0;
    std::int64_t pollNs_ = 0;

    std::deque<std::uint8_t> driverQueue_;
    std::deque<std::uint8_t> chip_;
    std::optional<std::uint8_t> onLine_;
    std::int64_t lineFreeAt_ = 0;  // the end of the byte on the line
    int overrunLeft_ = 0;          // bytes the adapter still sends with CTS down

    // The Interface 1.
    std::int64_t readyAt_ = 0;     // when it next wants a byte
    std::int64_t ctsFellAt_ = -1;  // when CTS last fell
    bool fallSeen_ = true;         // the adapter has seen that fall
    std::optional<std::uint8_t> store_;
    std::vector<std::uint8_t> taken_;
    std::vector<std::int64_t> takenAt_;
    std::size_t lost_ = 0;
    double pausedSeconds_ = 0;
};
