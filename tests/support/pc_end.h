#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The PC's end of the line, opened the way a serial program opens a port (read and write,
// no controlling terminal, non-blocking). Every wait is bounded.
class TPcEnd {
  public:
    explicit TPcEnd(const std::string& path);
    ~TPcEnd();
    TPcEnd(const TPcEnd&) = delete;
    TPcEnd& operator=(const TPcEnd&) = delete;

    void Close();
    int Fd() const { return fd_; }

    // Reads until count bytes have come, the other end hangs up, or timeout passes.
    std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds timeout);
    // Writes in pieces of the given sizes, cycling through them, until everything is written
    // or no room has come for stall. Returns the number of bytes written.
    std::size_t Write(const std::vector<std::uint8_t>& bytes,
                      const std::vector<std::size_t>& pieces = {4096},
                      std::chrono::milliseconds stall = std::chrono::milliseconds(500));
    // Bytes written by the Spectrum's end and not read yet.
    std::size_t Pending() const;

  private:
    int fd_ = -1;
};
