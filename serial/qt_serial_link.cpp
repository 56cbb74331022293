#include "qt_serial_link.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "deadline_alarm.h"
#include "errors.h"

namespace {

std::string SystemErrorText(const std::string& what, int code) {
    return what + " (win error code: " + std::to_string(code) + ")";
}

TransferError SystemError(const std::string& what, int code) {
    return TransferError(SystemErrorText(what, code));
}

// A failure to open or set up the port, as opposed to one in the middle of a transfer.
PortError PortSetupError(const std::string& what, int code) {
    return PortError(SystemErrorText(what, code), code);
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// The system's error number for a failed open. Qt keeps a port for one user through a lock
// file, and when another program holds it there is no error number to report: the port is
// busy.
int OpenErrorCode(QSerialPort::SerialPortError error, int code) {
    if (error == QSerialPort::PermissionError && code != EACCES && code != EPERM) return EBUSY;
    return code != 0 ? code : EIO;
}

}  // namespace

TQtSerialLink::TQtSerialLink(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
    connect(port_, &QSerialPort::readyRead, this, &TQtSerialLink::Announce);
    connect(port_, &QSerialPort::errorOccurred, this, &TQtSerialLink::OnPortError);
}

TQtSerialLink::~TQtSerialLink() {
    Close();
}

void TQtSerialLink::Open(const TLineSettings& settings) {
    const QString name = QString::fromStdString(settings.portName);
    if (port_->isOpen() && name != openName_) Close();
    if (port_->isOpen()) {
        ApplyToOpenPort(settings);
        // Bytes left queued since the last receive raise no readyRead of their own.
        AnnounceLater();
        return;
    }
    port_->setPortName(name);
    port_->setBaudRate(settings.baudRate);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::HardwareControl);
    // A full read buffer stops Qt reading; the driver's queue then fills and it drops RTS.
    port_->setReadBufferSize(settings.bufferSize & ~1);
    errno = 0;
    if (!port_->open(QIODevice::ReadWrite)) {
        const int code = errno;
        throw PortSetupError("Unable to open com port", OpenErrorCode(port_->error(), code));
    }
    openName_ = name;
    try {
        HoldDtrLow();
    } catch (...) {
        Close();
        throw;
    }
}

void TQtSerialLink::ApplyToOpenPort(const TLineSettings& settings) {
    port_->setReadBufferSize(settings.bufferSize & ~1);
    if (port_->baudRate() == settings.baudRate) return;
    errno = 0;
    if (!port_->setBaudRate(settings.baudRate)) {
        const int error = errno;
        Close();
        throw PortSetupError("SetCommState function failed", error);
    }
}

void TQtSerialLink::HoldDtrLow() {
    errno = 0;
    if (port_->setDataTerminalReady(false)) return;
    // A device without modem lines, such as a pseudo-terminal, has no DTR to hold.
    if (errno == ENOTTY) return;
    throw PortSetupError("SetCommState function failed", errno);
}

void TQtSerialLink::Close() {
    if (port_->isOpen()) port_->close();
    openName_.clear();
    failed_ = false;
    failureWaiting_ = false;
}

bool TQtSerialLink::IsOpen() const {
    return port_->isOpen();
}

void TQtSerialLink::ThrowIfClosed() const {
    if (!port_->isOpen()) throw SystemError("WriteFile function failed", EBADF);
}

// The driver takes the byte at once unless its queue is full.
bool TQtSerialLink::HandOver(std::uint8_t byte, std::chrono::milliseconds limit) {
    ThrowIfClosed();
    const int fd = port_->handle();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (::write(fd, &byte, 1) == 1) return true;
        if (errno != EAGAIN && errno != EINTR) {
            throw SystemError("WriteFile function failed", errno);
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return false;
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, left) < 0 && errno != EINTR) {
            throw SystemError("WriteFile function failed", errno);
        }
    }
}

bool TQtSerialLink::AwaitSent(std::chrono::milliseconds limit) {
    ThrowIfClosed();
    try {
        if (!alarm_ || !alarm_->ForCallingThread()) alarm_ = std::make_unique<TDeadlineAlarm>();
        const TArmedAlarm armed(*alarm_, limit);
        return Drain(std::chrono::steady_clock::now() + limit);
    } catch (const std::system_error& error) {
        throw SystemError("WriteFile function failed", error.code().value());
    }
}

// Waits until the driver's queue and the transmitter are empty; false at the deadline.
// The alarm interrupts the wait, which the driver would otherwise hold for as long as the
// peer keeps CTS down.
bool TQtSerialLink::Drain(std::chrono::steady_clock::time_point deadline) {
    const int fd = port_->handle();
    while (::tcdrain(fd) != 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "tcdrain");
        if (MillisecondsLeft(deadline) == 0) return false;
    }
    return true;
}

void TQtSerialLink::DiscardUnsent() {
    if (port_->isOpen()) port_->clear(QSerialPort::Output);
}

std::size_t TQtSerialLink::Read(std::uint8_t* buffer, std::size_t maxCount) {
    if (!port_->isOpen()) throw SystemError("ReadFile function failed", EBADF);
    const qint64 got = port_->read(reinterpret_cast<char*>(buffer), static_cast<qint64>(maxCount));
    if (got < 0) throw SystemError("ReadFile function failed", EIO);
    if (announcing_) consumed_ += got;
    return static_cast<std::size_t>(got);
}

void TQtSerialLink::Announce() {
    if (announcing_ || !port_->isOpen()) return;
    const qint64 count = port_->bytesAvailable();
    if (count > 0) {
        announcing_ = true;
        consumed_ = 0;
        emit BytesArrived(count);
        announcing_ = false;
        // Qt raises readyRead only for bytes it reads while no readyRead slot runs, so
        // bytes taken in while the slot ran are announced here.
        if (port_->isOpen() && port_->bytesAvailable() > count - consumed_) AnnounceLater();
    }
    if (failureWaiting_) {
        failureWaiting_ = false;
        QMetaObject::invokeMethod(this, &TQtSerialLink::ReportFailure, Qt::QueuedConnection);
    }
}

void TQtSerialLink::AnnounceLater() {
    QMetaObject::invokeMethod(this, &TQtSerialLink::Announce, Qt::QueuedConnection);
}

void TQtSerialLink::OnPortError(QSerialPort::SerialPortError error) {
    const int code = errno;
    // Only a failed read means the device is gone; other errors belong to the call that
    // caused them (a pseudo-terminal refusing DTR, for one).
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    if (failed_ || !port_->isOpen()) return;
    failed_ = true;
    // A device that hung up (pulled out, or a pseudo-terminal's peer gone) reads as end of
    // file without an error number; asking it for its settings gives one.
    termios settings{};
    const int reported = ::tcgetattr(port_->handle(), &settings) != 0 ? errno : code;
    failureMessage_ = QString::fromStdString(
        SystemErrorText("ReadFile function failed", reported != 0 ? reported : EIO));
    // Closing the port from inside its own notification would delete the notifier that
    // is running; the report follows once Qt has returned.
    QMetaObject::invokeMethod(this, &TQtSerialLink::ReportFailure, Qt::QueuedConnection);
}

void TQtSerialLink::ReportFailure() {
    if (!failed_ || !port_->isOpen()) return;
    if (announcing_) {
        failureWaiting_ = true;
        return;
    }
    // Bytes read before the failure reach the receive first.
    Announce();
    const QString message = failureMessage_;
    Close();
    emit PortFailed(message);
}
