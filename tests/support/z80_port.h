#pragma once
// A serial port whose far end is Spectrum-side code on libz80ex that drives the line itself:
// bytes handed over go onto the line bit by bit (serial_bits.h), and a read runs the Z80
// until it has sent something or returned to stopAt. Bytes can be spoilt on the way, counted
// from the first handed over.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "serial_bits.h"
#include "serial_link.h"
#include "z80_machine.h"

class TZ80Port : public ISerialLink {
  public:
    // More than a block of the fast receiver takes, its waits included: one emulated second.
    static constexpr std::uint64_t kAnswerWithin = 3500000;

    TZ80Port(TZ80Machine& machine, std::uint16_t stopAt, TLineTiming timing)
        : machine_(machine), stopAt_(stopAt), bits_(machine, timing) {}

    void Open(const TLineSettings&) override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds) override;
    bool AwaitSent(std::chrono::milliseconds) override { return true; }
    void DiscardUnsent() override { bits_.DiscardUnsent(); }
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override;
    // A read runs the Z80 until it answers.
    bool AwaitInput(std::chrono::milliseconds) override { return true; }
    // The line's timing is the test's.
    void SetSpeed(int, int) override {}

    bool FramingError() const { return bits_.FramingError(); }
    std::size_t SentAfterCtsFell() const { return bits_.SentAfterCtsFell(); }
    std::size_t ContendedReads() const { return bits_.ContendedReads(); }

    std::set<std::size_t> dropped;
    std::set<std::size_t> flipped;       // bit 3 inverted
    std::multiset<std::size_t> doubled;  // sent once more for each time it is listed
    std::set<std::size_t> lostAnswers;   // bytes from the Z80 (two an answer), from the first
    bool returned = false;

  private:
    TZ80Machine& machine_;
    std::uint16_t stopAt_;
    TSerialBits bits_;
    std::size_t handedOver_ = 0;
    std::size_t answered_ = 0;
    std::vector<std::uint8_t> pending_;
};
