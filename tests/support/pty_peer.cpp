/*
 * Creates a pseudo-terminal pair for tests. The constructor opens the master, grants and unlocks
 * it, and finds the port's name. It then opens that port side itself and puts it in raw mode.
 * Write loops until every byte is in, Read waits with poll up to a deadline, and Vanish closes
 * both descriptors. The destructor and a failing constructor also call Vanish.
 */
#include "pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

[[noreturn]] void Fail(const char* what) {
    // The error carries the current errno, so it must be called right after the failing call.
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TPtyPeer::TPtyPeer() {
    // A constructor that throws runs no destructor, so the catch closes whatever was opened before
    // rethrowing.
    try {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) Fail("posix_openpt");
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("grantpt/unlockpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) Fail("ptsname_r");
        portPath_ = name;
        portSide_ = open(name, O_RDWR | O_NOCTTY);
        if (portSide_ < 0) Fail("open port side");
        termios raw{};
        if (tcgetattr(portSide_, &raw) != 0) Fail("tcgetattr");
        cfmakeraw(&raw);
        if (tcsetattr(portSide_, TCSANOW, &raw) != 0) Fail("tcsetattr");
    } catch (...) {
        Vanish();
        throw;
    }
}

TPtyPeer::~TPtyPeer() {
    Vanish();
}

// Partial writes are resumed from where they stopped, and EINTR is retried; any other error
// throws.
void TPtyPeer::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) Fail("write to pseudo-terminal");
        if (n > 0) done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> TPtyPeer::Read(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd readable{master_, POLLIN, 0};
        // A timed-out or failed poll loops back until the deadline check ends the loop.
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
        const std::size_t wanted = std::min(sizeof chunk, count - bytes.size());
        const ssize_t n = read(master_, chunk, wanted);
        if (n < 0 && errno == EINTR) continue;
        // End of file or a non-EINTR error ends the read with what has come so far.
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

bool TPtyPeer::NothingMoreWithin(std::chrono::milliseconds quiet) {
    // If a byte does come, it is read and lost to later calls.
    return Read(1, quiet).empty();
}

// Each descriptor is closed only if open and then reset, so calling this again does nothing.
void TPtyPeer::Vanish() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    if (portSide_ >= 0) close(portSide_);
    portSide_ = -1;
}
