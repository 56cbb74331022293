#pragma once
// A serial port whose far end is a snapshot load running on libz80ex (loader_run.h), for the
// PC's side of the load as it really runs: the bootstrap's blocks are taken as LOAD *"b"
// would take them (the first stage is in place already), bytes at the port's own speed go
// to the Interface 1's byte input one at a time, and at a speed of the fast receiver they go
// onto the line bit by bit (serial_bits.h). It is one wire: a byte that reaches the reader
// at the other speed (the ROM's input while the PC sends fast, or the fast receiver while
// it sends at the ROM's pace) is taken, spoilt. The Z80 runs while the PC waits.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "loader_run.h"
#include "serial_bits.h"
#include "serial_link.h"

class TLoaderLink : public ISerialLink {
  public:
    // clockFactors: the PC's clock against the Spectrum's at each fast speed (1.0 when not
    // given); bytesAfterCtsFalls as an adapter has them.
    TLoaderLink(TLoaderRun& run, std::size_t bootstrapBytes, int romBaud,
                std::map<int, double> clockFactors = {}, int bytesAfterCtsFalls = 0);

    // What the loader's byte input takes next.
    std::optional<std::uint8_t> NextRomByte();

    void Open(const TLineSettings&) override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override;
    bool AwaitSent(std::chrono::milliseconds limit) override;
    void DiscardUnsent() override;
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override;
    bool AwaitInput(std::chrono::milliseconds) override { return true; }
    void SetSpeed(int baud, int stopBits) override;

    // T-states the fast receiver's stretches took, from each start to its answer.
    std::uint64_t fastTStates = 0;
    // Bytes that went at the port's own speed, after the bootstrap.
    std::size_t romPaceBytes = 0;
    // The fast receiver's answers that never reach the PC, counted from the first (each is
    // two bytes on the line).
    std::set<std::size_t> lostAnswers;

  private:
    // Runs the Z80 a little, the fast receiver taking a byte meant for the ROM if it listens.
    void RunSlice();

    TLoaderRun& run_;
    std::size_t bootstrapLeft_;
    int romBaud_;
    std::map<int, double> clockFactors_;
    TSerialBits bits_;
    bool fast_ = false;
    std::uint64_t fastSince_ = 0;
    std::deque<std::uint8_t> romQueue_;
    std::deque<std::uint8_t> answers_;
    std::size_t answered_ = 0;
};
