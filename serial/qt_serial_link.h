#pragma once

#include <QSerialPort>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "serial_link.h"
#include "system_files.h"

class TDeadlineAlarm;

// The serial link over Qt Serial Port: 8 data bits, no parity, 1 stop bit, RTS/CTS
// handshake, DTR held low. The port belongs to the thread that opened it, which alone uses
// and closes it: the transfers' thread, whose blocking waits need no event loop.
class TQtSerialLink : public ISerialLink {
  public:
    TQtSerialLink();
    ~TQtSerialLink() override;
    TQtSerialLink(const TQtSerialLink&) = delete;
    TQtSerialLink& operator=(const TQtSerialLink&) = delete;

    void Open(const TLineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override;
    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override;
    bool AwaitSent(std::chrono::milliseconds limit) override;
    void DiscardUnsent() override;
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override;
    bool AwaitInput(std::chrono::milliseconds limit) override;
    void SetSpeed(int baud, int stopBits) override;
    std::string AdapterWarning() const override;
    std::optional<std::size_t> UnseenCapacity() const override { return unseenCapacity_; }

    // Names the port list showed: a failed open of one of them means its device went away.
    // May be called from any thread.
    void RememberListedPorts(const std::vector<std::string>& names);

  private:
    bool IsListed(const std::string& name) const;
    void ApplyToOpenPort(const TLineSettings& settings);
    void HoldDtrLow();
    void ThrowIfClosed() const;
    void ThrowIfReadFailed();
    bool Drain(std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<QSerialPort> port_;  // made by the open, in the opening thread
    const TSystemFiles system_;
    mutable std::mutex listedMutex_;
    std::set<std::string> listedPorts_;
    std::unique_ptr<TDeadlineAlarm> alarm_;  // made on the first write, for the writing thread
    QString openName_;
    std::optional<std::size_t> unseenCapacity_ = 0;
};
