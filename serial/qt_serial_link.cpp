#include "qt_serial_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "adapter_warning.h"
#include "deadline_alarm.h"
#include "errors.h"
#include "open_failure_advice.h"
#include "port_details.h"
#include "unseen_capacity.h"

namespace {

std::string SystemErrorText(const std::string& what, int code) {
    return what + " (win error code: " + std::to_string(code) + ")";
}

LinkError SystemError(const std::string& what, int code) {
    return LinkError(SystemErrorText(what, code));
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

// Qt keeps the system's error number of a failed call to itself, so the call is asked of
// the system again for it. An open that now succeeds was refused by Qt: for its lock file,
// which another program holds (the port is busy), or because the device is no terminal.
int FailedOpenError(const std::string& devicePath, QSerialPort::SerialPortError error) {
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    termios settings{};
    int code = EIO;
    if (error == QSerialPort::PermissionError) {
        code = EBUSY;
    } else if (::tcgetattr(fd, &settings) != 0) {
        code = errno;
    }
    ::close(fd);
    return code;
}

// The same for a change of speed that Qt could not make: the port's settings are set
// again; if the system takes them, it was the speed it refused.
int FailedSettingsError(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0 || ::tcsetattr(fd, TCSANOW, &settings) != 0) return errno;
    return EINVAL;
}

}  // namespace

TQtSerialLink::TQtSerialLink() = default;

TQtSerialLink::~TQtSerialLink() {
    Close();
}

void TQtSerialLink::Open(const TLineSettings& settings) {
    const QString name = QString::fromStdString(settings.portName);
    if (IsOpen() && name != openName_) Close();
    if (IsOpen()) {
        ApplyToOpenPort(settings);
        return;
    }
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(name);
    port_->setBaudRate(settings.baudRate);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::HardwareControl);
    // A full read buffer stops Qt reading; the driver's queue then fills and it drops RTS.
    port_->setReadBufferSize(settings.bufferSize & ~1);
    if (!port_->open(QIODevice::ReadWrite)) {
        const std::string device = DevicePath(settings.portName);
        const int code = FailedOpenError(device, port_->error());
        port_.reset();
        const std::string advice =
            OpenFailureAdvice(code, device, IsListed(settings.portName), system_);
        const std::string message = SystemErrorText("Unable to open com port", code);
        throw PortError(advice.empty() ? message : message + "\n" + advice, code);
    }
    openName_ = name;
    unseenCapacity_ = ::UnseenCapacity(port_->handle(), PortDriver(settings.portName, system_));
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
    if (!port_->setBaudRate(settings.baudRate)) {
        const int error = FailedSettingsError(port_->handle());
        Close();
        throw PortSetupError("SetCommState function failed", error);
    }
}

// Set on the device itself, so that the error number is the system's answer to this call.
void TQtSerialLink::HoldDtrLow() {
    const int dtr = TIOCM_DTR;
    if (::ioctl(port_->handle(), TIOCMBIC, &dtr) == 0) return;
    // A device without modem lines, such as a pseudo-terminal, has no DTR to hold.
    if (errno == ENOTTY) return;
    throw PortSetupError("SetCommState function failed", errno);
}

void TQtSerialLink::RememberListedPorts(const std::vector<std::string>& names) {
    const std::lock_guard lock(listedMutex_);
    listedPorts_.insert(names.begin(), names.end());
}

bool TQtSerialLink::IsListed(const std::string& name) const {
    const std::lock_guard lock(listedMutex_);
    return listedPorts_.count(name) != 0;
}

std::string TQtSerialLink::AdapterWarning() const {
    return IsOpen() ? AdapterWarningForPort(openName_.toStdString(), system_) : "";
}

void TQtSerialLink::Close() {
    if (port_) port_->close();
    port_.reset();
    openName_.clear();
}

bool TQtSerialLink::IsOpen() const {
    return port_ && port_->isOpen();
}

void TQtSerialLink::ThrowIfClosed() const {
    if (!IsOpen()) throw SystemError("WriteFile function failed", EBADF);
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
    if (IsOpen()) port_->clear(QSerialPort::Output);
}

std::size_t TQtSerialLink::Read(std::uint8_t* buffer, std::size_t maxCount) {
    if (!IsOpen()) throw SystemError("ReadFile function failed", EBADF);
    const qint64 got = port_->read(reinterpret_cast<char*>(buffer), static_cast<qint64>(maxCount));
    if (got < 0) throw SystemError("ReadFile function failed", EIO);
    return static_cast<std::size_t>(got);
}

// Bytes that came before the wait (left from the last receive, or taken in while the port
// was idle) count at once.
bool TQtSerialLink::AwaitInput(std::chrono::milliseconds limit) {
    if (!IsOpen()) throw SystemError("ReadFile function failed", EBADF);
    if (port_->bytesAvailable() > 0) return true;
    if (port_->waitForReadyRead(static_cast<int>(limit.count()))) return true;
    ThrowIfReadFailed();
    return port_->bytesAvailable() > 0;
}

// Only a failed read means the device is gone (a USB adapter pulled out, a
// pseudo-terminal's peer gone); the port is closed and the failure named.
void TQtSerialLink::ThrowIfReadFailed() {
    const QSerialPort::SerialPortError error = port_->error();
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    // A device that hung up reads as end of file without an error number, and Qt keeps a
    // failed read's number to itself; asking the device for its settings gives one.
    termios settings{};
    const int reported = ::tcgetattr(port_->handle(), &settings) != 0 ? errno : EIO;
    Close();
    throw SystemError("ReadFile function failed", reported);
}

void TQtSerialLink::SetSpeed(int baud, int stopBits) {
    ThrowIfClosed();
    const auto stops = stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (!port_->setBaudRate(baud) || !port_->setStopBits(stops)) {
        throw SystemError("SetCommState function failed", FailedSettingsError(port_->handle()));
    }
}
