#include "unseen_capacity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The device numbers of Unix 98 pseudo-terminals' terminal ends.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

// The chip's FIFO, and the Interface 1's one-byte store, which catches a byte the chip
// sends after CTS falls.
constexpr std::size_t kAdapterFifo = 256 + 1;

bool IsPseudoTerminal(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    const unsigned major = ::major(status.st_rdev);
    return major >= kFirstPtyMajor && major <= kLastPtyMajor;
}

}  // namespace

std::optional<std::size_t> UnseenCapacity(int fd, const std::string& driver) {
    if (IsPseudoTerminal(fd)) return std::nullopt;
    if (driver == "pl2303" || driver == "ch341") return kAdapterFifo;
    return 0;
}
