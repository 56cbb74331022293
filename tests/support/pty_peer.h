#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The far end of a real pseudo-terminal, standing in for the device on the cable: the code
// under test opens PortPath() as its serial port, the peer reads and writes the master.
// The peer also holds the port side open in raw mode, so the master does not see end of
// file before the port is opened and the line carries bytes unchanged.
class TPtyPeer {
  public:
    TPtyPeer();
    ~TPtyPeer();
    TPtyPeer(const TPtyPeer&) = delete;
    TPtyPeer& operator=(const TPtyPeer&) = delete;

    const std::string& PortPath() const { return portPath_; }
    int PortSide() const { return portSide_; }  // for tcgetattr on the port's line settings
    int MasterSide() const { return master_; }  // for a peer that polls it with other files

    void Write(const std::vector<std::uint8_t>& bytes);
    // Reads until count bytes have come or the time-out has passed.
    std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds timeout);
    // Whether the master holds no unread byte after waiting quiet for it.
    bool NothingMoreWithin(std::chrono::milliseconds quiet);
    // The peer vanishes: the master closes, which hangs up the port side.
    void Vanish();

  private:
    int master_ = -1;
    int portSide_ = -1;
    std::string portPath_;
};
