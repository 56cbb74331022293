/*
 * Wraps a descriptor for the PC end of a test serial line, opened non-blocking, whose reads and
 * writes wait only a bounded time through poll. Close can be called any number of times and the
 * destructor calls it, so the descriptor is closed once.
 */
#include "pc_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TPcEnd::TPcEnd(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // The message carries the path and the errno text.
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
}

TPcEnd::~TPcEnd() {
    Close();
}

void TPcEnd::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

std::vector<std::uint8_t> TPcEnd::Read(std::size_t count, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once; each pass recomputes the time left from it, so retries never
    // stretch the total wait.
    const auto deadline = Clock::now() + timeout;
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd entry{fd_, POLLIN, 0};
        // A timed-out, interrupted or failed poll loops back, and the deadline check ends the
        // loop.
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        std::uint8_t buffer[4096];
        // Capped at what is still wanted, so Read never returns more than count bytes.
        const ssize_t size = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (size > 0) {
            bytes.insert(bytes.end(), buffer, buffer + size);
        } else if (size == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return bytes;
}

std::size_t TPcEnd::Write(const std::vector<std::uint8_t>& bytes,
                          const std::vector<std::size_t>& pieces, std::chrono::milliseconds stall) {
    std::size_t done = 0;
    std::size_t piece = 0;
    while (done < bytes.size()) {
        pollfd entry{fd_, POLLOUT, 0};
        if (poll(&entry, 1, static_cast<int>(stall.count())) <= 0) break;
        if (!(entry.revents & POLLOUT)) break;
        // Sizes cycle: pieces {3, 5} over 10 bytes write 3, 5, then 2. pieces must not be empty,
        // and stall bounds each wait for room, not the whole write.
        const std::size_t size = std::min(pieces[piece++ % pieces.size()], bytes.size() - done);
        const ssize_t written = write(fd_, bytes.data() + done, size);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    return done;
}

std::size_t TPcEnd::Pending() const {
    int count = 0;
    // A failed query reports 0 pending bytes.
    if (ioctl(fd_, FIONREAD, &count) != 0) return 0;
    return static_cast<std::size_t>(count);
}
