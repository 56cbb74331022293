#pragma once

#include <stdexcept>
#include <string>

// Every failure the user must hear about travels as this exception; its message is
// the text shown in the error box or written to the activity log.
class TransferError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The port could not be opened or set up; code is the system's error number, so that a
// front end can explain the usual causes.
class PortError : public TransferError {
  public:
    PortError(const std::string& message, int code) : TransferError(message), code_(code) {}
    int Code() const { return code_; }

  private:
    int code_;
};

// The open port failed in the middle of a transfer (a USB adapter pulled out, a device
// gone); the message is the system's.
class LinkError : public TransferError {
  public:
    using TransferError::TransferError;
};

// A file-system failure: what was attempted, the path and the system's own words for errno.
[[noreturn]] void ThrowFileError(const std::string& action, const std::string& path, int error);
