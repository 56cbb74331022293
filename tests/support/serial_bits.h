#pragma once
// The Interface 1's RS-232 line bit by bit, for Spectrum-side code that reads and writes it
// itself on libz80ex: a PC's transmitter that honours CTS (port 0xEF bit 4) as an adapter
// does, feeding port 0xF7 bit 7 at the T-state each read happens; and a PC's receiver that
// decodes what the code writes to port 0xF7 bit 0.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "z80_machine.h"

struct TLineTiming {
    int baud = 57600;
    // The PC's clock against the Spectrum's: 1.01 sends 1 % fast.
    double clockFactor = 1.0;
    // Bytes an adapter still sends after CTS falls, when it has them.
    int bytesAfterCtsFalls = 0;
    int stopBits = 2;
};

class TSerialBits {
  public:
    TSerialBits(TZ80Machine& machine, TLineTiming timing);

    // The PC's speed from now on, and its clock against the Spectrum's at that speed.
    void SetSpeed(int baud, double clockFactor) {
        timing_.baud = baud;
        timing_.clockFactor = clockFactor;
    }
    // Bytes for the PC to send, from now on, as CTS allows.
    void Send(std::span<const std::uint8_t> bytes);
    // Drops what the PC has not started to send, the adapter's own store included.
    void DiscardUnsent() {
        queue_.clear();
        credit_ = 0;
    }
    std::size_t Unsent() const { return queue_.size(); }
    // The next byte the PC has not started to send, taken off the line.
    std::optional<std::uint8_t> TakeUnsent() {
        if (queue_.empty()) return std::nullopt;
        const std::uint8_t byte = queue_.front();
        queue_.pop_front();
        return byte;
    }
    // Bytes the code has sent, decoded at the PC's speed; taken from the store.
    std::vector<std::uint8_t> TakeReceived();
    // A byte of the code's whose stop bit was not a mark.
    bool FramingError() const { return framingError_; }
    // Reads of the line through an address whose high byte (0x40 to 0x7F) the ULA of a 48K
    // contends, which would upset the timing on a real machine.
    std::size_t ContendedReads() const { return contendedReads_; }
    // Bytes the PC started while CTS was down.
    std::size_t SentAfterCtsFell() const { return sentAfterCtsFell_; }

  private:
    double BitTime() const;
    void AdvanceTo(double now);
    bool SpaceAt(double now);
    void Written(double now, bool space);
    void DecodeUpTo(double now);

    TZ80Machine& machine_;
    TLineTiming timing_;
    // Sending.
    std::deque<std::uint8_t> queue_;
    bool cts_ = false;
    int credit_ = 0;
    bool busy_ = false;
    double frameStart_ = 0;
    double lineFreeAt_ = 0;
    double ctsRoseAt_ = 0;
    double queuedAt_ = 0;
    std::uint8_t byte_ = 0;
    std::size_t sentAfterCtsFell_ = 0;
    std::size_t contendedReads_ = 0;
    // Receiving: the level changes the code wrote, true for a space.
    std::vector<std::pair<double, bool>> written_;
    std::size_t decodedTo_ = 0;
    std::vector<std::uint8_t> received_;
    bool framingError_ = false;
};
