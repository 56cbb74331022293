/*
 * Wraps a read-only descriptor with reads that loop until satisfied and throw on error. It counts
 * the bytes read, so BytesLeft can measure them against the file's current size. ReadExactly
 * builds on ReadUpTo and throws when the file ends early. Only Close reports a failed close; the
 * destructor closes without checking.
 */
#include "source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "errors.h"

TSourceFile::TSourceFile(const std::string& path) : path_(path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) ThrowFileError("Cannot open file", path, errno);
}

TSourceFile::~TSourceFile() {
    // Only reached without Close while another error is already on its way.
    if (fd_ >= 0) close(fd_);
}

std::size_t TSourceFile::ReadUpTo(std::uint8_t* buffer, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = read(fd_, buffer + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError("Cannot read file", path_, errno);
        // A read of zero bytes is the end of the file; the caller gets the shorter count.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Only bytes read through this object count; BytesLeft measures against this total.
    offset_ += static_cast<std::int64_t>(got);
    return got;
}

void TSourceFile::ReadExactly(std::uint8_t* buffer, std::size_t count) {
    if (ReadUpTo(buffer, count) < count) {
        throw TransferError("Cannot read file \"" + path_ + "\": read beyond end of file");
    }
}

std::int64_t TSourceFile::BytesLeft() {
    struct stat status {};
    if (fstat(fd_, &status) != 0) ThrowFileError("Cannot read file", path_, errno);
    // Clamped at zero: if the file has shrunk to 100 bytes after 120 were read, this gives 0, not
    // -20.
    return std::max<std::int64_t>(status.st_size - offset_, 0);
}

void TSourceFile::Close() {
    const int fd = fd_;
    // Cleared before close, so the destructor cannot close the descriptor again if this throws.
    fd_ = -1;
    if (close(fd) != 0) ThrowFileError("Cannot close file", path_, errno);
}
