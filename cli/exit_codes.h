#pragma once

#include <stdexcept>
#include <string>

// What dazov-cli tells the shell; listed in --help and the README.
enum TExitCode {
    kExitDone = 0,
    kExitFailed = 1,  // the transfer or a conversion failed
    kExitUsage = 2,   // wrong usage or unreadable input
    kExitPort = 3,    // the port could not be opened
    kExitInterrupted = 130,
};

// A failure that ends the command with its own exit code and the message for the user.
class TCliFailure : public std::runtime_error {
  public:
    TCliFailure(TExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    TExitCode Code() const { return code_; }

  private:
    TExitCode code_;
};

[[noreturn]] inline void ThrowUsage(const std::string& message) {
    throw TCliFailure(kExitUsage, message);
}
