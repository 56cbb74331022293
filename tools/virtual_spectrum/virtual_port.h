#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "deadline.h"

// The Spectrum's end of a pseudo-terminal whose other end, the one the PC opens, is reached
// through a symbolic link. The PC's end is put in raw mode before the link appears, so the
// link's existence means the port is ready. The link goes away with this object.
//
// Whether the PC has its end open is read from the master side: once the PC's end has been
// opened and closed, the master reports a hang-up until it is opened again. That is why the
// constructor opens and closes the PC's end once itself (to set raw mode), and why this
// object never keeps the PC's end open.
class TVirtualPort {
  public:
    struct TOwner {
        uid_t user;
        gid_t group;
    };

    // Replaces linkPath only when it is a symbolic link already (a stale one from an earlier
    // run); any other file there is refused. The PC's end belongs to whoever makes the port
    // and only its owner may open it; owner hands it to another user first (a port made by
    // root for a link in /dev, used by Dazov running as that user). Throws TPortError.
    explicit TVirtualPort(std::string linkPath, std::optional<TOwner> owner = std::nullopt);
    ~TVirtualPort();
    TVirtualPort(const TVirtualPort&) = delete;
    TVirtualPort& operator=(const TVirtualPort&) = delete;

    const std::string& LinkPath() const { return linkPath_; }
    const std::string& DevicePath() const { return devicePath_; }

    bool PeerOpen();
    // Waits until the PC's end is open and has stayed open for settle: a program that only
    // glances at the port (opens and closes it at once) does not count.
    TEnd WaitForPeer(const TDeadline& deadline, std::chrono::milliseconds settle);
    // Waits until the PC's end is closed, having been open: when it has not been seen open
    // yet, waits for it to open first.
    TEnd WaitForPeerClose(const TDeadline& deadline);

    // Writes every byte, waiting while the PC's input is full. Adds the bytes written to
    // written; Done when all went.
    TEnd Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written,
               const TDeadline& deadline);
    // Reads up to count bytes once some are there; returns Done with got > 0, or how the
    // wait ended. Like a Spectrum in LOAD, it waits through the PC's end opening and closing
    // until the first byte has come; after that, the PC closing its end ends the stream.
    TEnd ReadSome(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  const TDeadline& deadline);

  private:
    // Sleeps a moment unless the deadline has passed; false then.
    bool PauseForPeer(const TDeadline& deadline) const;

    std::string linkPath_;
    std::string devicePath_;
    int master_ = -1;
    bool peerSeen_ = false;  // the PC's end has been open at some time
    bool taken_ = false;     // a byte has been read
};
