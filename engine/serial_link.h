#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The speeds both ends can be set to (FORMAT "b";n on the Spectrum), slowest first.
inline constexpr std::array<int, 8> kLineSpeeds = {110, 300, 600, 1200, 2400, 4800, 9600, 19200};

// The line settings read from the window's selectors at every transfer start.
// Data bits, parity, stop bits and the RTS/CTS handshake are fixed by the link.
struct TLineSettings {
    std::string portName;
    int baudRate = 9600;
    int bufferSize = 8192;
};

// What the receive and the send need of the serial port.
class ISerialLink {
  public:
    virtual ~ISerialLink() = default;
    // Applies the settings and opens the port (moving an open port to a new name).
    // Throws TransferError with the user's message; a port it opened is closed again first.
    virtual void Open(const TLineSettings& settings) = 0;
    virtual void Close() = 0;  // does nothing when closed
    virtual bool IsOpen() const = 0;
    // Gives one byte to the system, waiting at most limit for room; true when it took it.
    // Throws TransferError when the system refuses it.
    virtual bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) = 0;
    // Waits at most limit until every byte handed over has left the PC; true once it has.
    virtual bool AwaitSent(std::chrono::milliseconds limit) = 0;
    // How many bytes the link may still hold after AwaitSent said they had left: an
    // adapter's FIFO the driver cannot see into. No value when nothing bounds it, as with
    // a pseudo-terminal, whose queue takes some 20 KB and reports nothing of it.
    virtual std::optional<std::size_t> UnseenCapacity() const { return 0; }
    // Drops the bytes handed over and not yet sent.
    virtual void DiscardUnsent() = 0;
    // Returns at once with up to maxCount bytes from the input queue, in arrival order.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) = 0;
    // Waits at most limit for bytes to read, without a front end's event loop; true when
    // there are some.
    virtual bool AwaitInput(std::chrono::milliseconds limit) = 0;
    // Changes the open port's speed and stop bits, for a loader of ours that reads the line
    // faster than the Interface 1 ROM. Throws LinkError when the port refuses.
    virtual void SetSpeed(int baud, int stopBits) = 0;
    // What the open port's adapter cannot do that a transfer relies on, and the cure, as a
    // line for the log; empty when there is nothing to say.
    virtual std::string AdapterWarning() const { return {}; }
};
