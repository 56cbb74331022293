#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "serial_link.h"

class QSerialPort;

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
    int WriteByte(std::uint8_t byte) override;
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override;

signals:
    // Bytes have arrived; count is the number waiting now. Not raised again until the
    // slot that took it has returned.
    void BytesArrived(qint64 count);
    // The open port failed (a USB adapter pulled out, the device gone).
    void PortFailed(const QString& message);

private:
    QSerialPort* port_;
};
