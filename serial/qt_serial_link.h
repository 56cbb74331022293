#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "serial_link.h"
#include "system_files.h"

class TDeadlineAlarm;

// The serial link over Qt Serial Port: 8 data bits, no parity, 1 stop bit, RTS/CTS
// handshake, DTR held low. Lives on the window's thread; its signals arrive there.
class TQtSerialLink : public QObject, public ISerialLink {
    Q_OBJECT
  public:
    explicit TQtSerialLink(QObject* parent = nullptr);
    ~TQtSerialLink() override;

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
    void RememberListedPorts(const std::vector<std::string>& names);

  signals:
    // Bytes have arrived; count is the number waiting now. Not raised again until the
    // slot that took it has returned.
    void BytesArrived(qint64 count);
    // The open port failed (a USB adapter pulled out, the device gone).
    void PortFailed(const QString& message);

  private:
    void ApplyToOpenPort(const TLineSettings& settings);
    void HoldDtrLow();
    void Announce();
    void AnnounceLater();
    void OnPortError(QSerialPort::SerialPortError error);
    void ReportFailure();
    void ThrowIfClosed() const;
    bool Drain(std::chrono::steady_clock::time_point deadline);

    QSerialPort* port_;
    const TSystemFiles system_;
    std::set<std::string> listedPorts_;
    std::unique_ptr<TDeadlineAlarm> alarm_;  // made on the first write, for the writing thread
    QString openName_;
    std::optional<std::size_t> unseenCapacity_ = 0;
    bool announcing_ = false;
    qint64 consumed_ = 0;  // bytes read by the slot of the current announcement
    bool failed_ = false;
    bool failureWaiting_ = false;  // a failure to report once the running slot returns
    QString failureMessage_;
};
