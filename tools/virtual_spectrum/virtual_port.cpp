/*
 * Implements TVirtualPort over a POSIX pseudo-terminal. The constructor sets up the master, puts
 * the PC's end in raw mode, hands it to an owner and places the link. The destructor removes the
 * link only while it still points at this port's device. Every wait is a poll on the master, where
 * POLLHUP means the PC's end is closed, with each poll and sleep bounded by the given TDeadline.
 * peerSeen_ and taken_ persist across calls, so later waits know whether the PC was ever open or
 * has sent.
 */
#include "virtual_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tool_errors.h"

namespace {

// A hang-up cannot be waited for the other way round, so an open is looked for this often.
constexpr int kPeerPollMs = 10;

std::string SystemText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Returns 0 on a timeout or when a signal cuts the wait short, so callers loop and check the
// deadline themselves; POLLHUP is reported even when not asked for.
short Events(int fd, short wanted, int timeoutMs) {
    pollfd entry{fd, wanted, 0};
    const int ready = poll(&entry, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) throw TPortError(SystemText("poll", errno));
    return ready > 0 ? entry.revents : 0;
}

void MakeRaw(int fd, const std::string& path) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) throw TPortError(SystemText("tcgetattr " + path, errno));
    // Raw mode turns off echo, line editing and character translation, so bytes pass unchanged
    // both ways.
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        throw TPortError(SystemText("tcsetattr " + path, errno));
    }
}

void RawPeer(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps the terminal from becoming this
    // process's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw TPortError(SystemText("open " + path, errno));
    try {
        MakeRaw(fd, path);
    } catch (...) {
        close(fd);
        throw;
    }
    // The settings stay on the terminal after this close, and from now on the master reports a
    // hang-up until the PC opens its end.
    close(fd);
}

// The new link is made beside the old one and renamed over it, so the path never points
// anywhere half-made.
void PlaceLink(const std::string& target, const std::string& linkPath) {
    struct stat existing {};
    // A missing path is fine; an existing symbolic link is replaced.
    if (lstat(linkPath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        throw TPortError(linkPath + " exists and is not a symbolic link; not replacing it");
    }
    // The process id keeps two runs placing the same link from sharing one temporary name.
    const std::string temporary = linkPath + ".new" + std::to_string(getpid());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        throw TPortError(SystemText("cannot make the link " + linkPath, errno));
    }
    if (rename(temporary.c_str(), linkPath.c_str()) != 0) {
        const int error = errno;
        // The temporary link is removed so a failed run leaves nothing beside the path.
        unlink(temporary.c_str());
        throw TPortError(SystemText("cannot make the link " + linkPath, error));
    }
}

}  // namespace

TVirtualPort::TVirtualPort(std::string linkPath, std::optional<TOwner> owner)
    : linkPath_(std::move(linkPath)) {
    // Non-blocking, so read and write never stall; poll does all the waiting.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) throw TPortError(SystemText("posix_openpt", errno));
    try {
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw TPortError(SystemText("cannot unlock the pseudo-terminal", errno));
        }
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) {
            throw TPortError(SystemText("ptsname", errno));
        }
        devicePath_ = name;
        // Both sides are raw before the link exists, so anyone who sees the link finds the port
        // ready.
        MakeRaw(master_, "the master side");
        RawPeer(devicePath_);
        if (owner && chown(devicePath_.c_str(), owner->user, owner->group) != 0) {
            throw TPortError(SystemText(
                "cannot hand " + devicePath_ + " to user " + std::to_string(owner->user), errno));
        }
        // The link is placed last, so a constructor that throws leaves no link pointing at a
        // closed port.
        PlaceLink(devicePath_, linkPath_);
    } catch (...) {
        // Any failure closes the master before rethrowing, so the descriptor does not outlive the
        // throw.
        close(master_);
        throw;
    }
}

TVirtualPort::~TVirtualPort() {
    // Only our own link goes: another run may have taken the path over since.
    char target[256];
    // readlink adds no terminator, so the returned size bounds the string.
    const ssize_t size = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (size >= 0 && devicePath_ == std::string(target, static_cast<std::size_t>(size))) {
        unlink(linkPath_.c_str());
    }
    close(master_);
}

bool TVirtualPort::PeerOpen() {
    // An empty event mask asks only for what poll always reports, and a timeout of 0 makes this a
    // check without waiting.
    const bool open = (Events(master_, 0, 0) & POLLHUP) == 0;
    // peerSeen_ only ever turns true.
    peerSeen_ = peerSeen_ || open;
    return open;
}

bool TVirtualPort::PauseForPeer(const TDeadline& deadline) const {
    if (deadline.Passed()) return false;
    // Sleeps for the time deadline.PollMs gives for kPeerPollMs, then lets the caller look again.
    std::this_thread::sleep_for(std::chrono::milliseconds(deadline.PollMs(kPeerPollMs)));
    return true;
}

TEnd TVirtualPort::WaitForPeer(const TDeadline& deadline, std::chrono::milliseconds settle) {
    for (;;) {
        // A PC end that closes within settle sends the loop back to wait for the next open: with
        // settle 500 ms, an open of 100 ms does not count.
        while (!PeerOpen()) {
            if (!PauseForPeer(deadline)) return TEnd::TimedOut;
        }
        // An open peer shows no hang-up, so this poll sleeps until it closes or settle ends.
        const TDeadline settled = deadline.Within(settle);
        while (!settled.Passed() && PeerOpen()) Events(master_, 0, settled.PollMs());
        // A deadline that passes during settle wins over a peer that is still open.
        if (deadline.Passed()) return TEnd::TimedOut;
        if (PeerOpen()) return TEnd::Done;
    }
}

TEnd TVirtualPort::WaitForPeerClose(const TDeadline& deadline) {
    // Skipped once the PC has been seen, for then a hang-up means it has closed rather than never
    // opened.
    while (!peerSeen_ && !PeerOpen()) {
        if (!PauseForPeer(deadline)) return TEnd::TimedOut;
    }
    while (PeerOpen()) {
        if (deadline.Passed()) return TEnd::TimedOut;
        // Sleeps in poll until a hang-up shows or the deadline's poll time ends.
        Events(master_, 0, deadline.PollMs());
    }
    return TEnd::PeerClosed;
}

TEnd TVirtualPort::Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written,
                         const TDeadline& deadline) {
    TEnd end = TEnd::Done;
    std::size_t done = 0;
    while (done < count && end == TEnd::Done) {
        // Waiting for POLLOUT is how a full input on the PC's side holds back the write.
        const short events = Events(master_, POLLOUT, deadline.PollMs());
        if (events & POLLHUP) {
            end = TEnd::PeerClosed;
        } else if (!(events & POLLOUT)) {
            // No event and the deadline not passed: poll again.
            if (deadline.Passed()) end = TEnd::TimedOut;
        } else {
            const ssize_t sent = write(master_, bytes + done, count - done);
            if (sent >= 0) {
                done += static_cast<std::size_t>(sent);
            } else if (errno == EIO) {
                end = TEnd::PeerClosed;
            } else if (errno != EAGAIN && errno != EINTR) {
                throw TPortError(SystemText("write", errno));
            }
        }
    }
    // Added even when the write ends early, so written counts the bytes that went before a hang-up
    // or timeout.
    written += done;
    return end;
}

TEnd TVirtualPort::ReadSome(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                            const TDeadline& deadline) {
    got = 0;
    for (;;) {
        const short events = Events(master_, POLLIN, deadline.PollMs());
        // Data is read before a hang-up is heeded, so bytes the PC wrote just before closing are
        // still taken.
        if (events & POLLIN) {
            const ssize_t size = read(master_, buffer, count);
            if (size > 0) {
                peerSeen_ = taken_ = true;
                got = static_cast<std::size_t>(size);
                return TEnd::Done;
            }
            // EIO is not thrown here; the hang-up check below decides what it means.
            if (size < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                throw TPortError(SystemText("read", errno));
            }
        }
        if (events & POLLHUP) {
            if (taken_) return TEnd::PeerClosed;
            // Before the first byte a closed PC end is waited through by sleeping, since poll
            // would return at once on POLLHUP.
            if (!PauseForPeer(deadline)) return TEnd::TimedOut;
        } else if (deadline.Passed()) {
            return TEnd::TimedOut;
        }
    }
}
