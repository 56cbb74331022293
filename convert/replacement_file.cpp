/*
 * Puts a conversion's output in place through a temporary file. The constructor clears any old
 * file and creates a new one exclusively, and Write appends to it. Commit closes the file and
 * renames it over the target. The destructor removes the file when Commit did not finish.
 */
#include "replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "errors.h"

TReplacementFile::TReplacementFile(const std::string& temporaryPath, const std::string& targetPath,
                                   const TSourceFile& source)
    : temporaryPath_(temporaryPath), targetPath_(targetPath) {
    struct stat entry {};
    // lstat looks at the entry itself, so a symbolic link is judged as a link and not by what it
    // points to.
    if (lstat(temporaryPath.c_str(), &entry) == 0) {
        if (source.IsSameFile(entry)) {
            throw TransferError("Cannot create file \"" + temporaryPath +
                                "\": it is the file being converted");
        }
        // Anything but a regular file stays, and the exclusive creation below refuses it.
        if (S_ISREG(entry.st_mode) && unlink(temporaryPath.c_str()) != 0 && errno != ENOENT) {
            ThrowFileError("Cannot remove file", temporaryPath, errno);
        }
    }
    fd_ = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) ThrowFileError("Cannot create file", temporaryPath, errno);
}

TReplacementFile::~TReplacementFile() {
    if (committed_) return;
    // Only reached while the conversion's own error is on its way; a leftover that cannot
    // be removed is replaced by the next run.
    if (fd_ >= 0) close(fd_);
    unlink(temporaryPath_.c_str());
}

void TReplacementFile::Write(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd_, data, count);
        // A write interrupted by a signal is retried, and a short write is continued from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError("Cannot write to file", temporaryPath_, errno);
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

void TReplacementFile::Write(std::string_view text) {
    Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void TReplacementFile::Commit() {
    const int fd = fd_;
    // fd_ is cleared before close, so a failed close or rename does not make the destructor close
    // the descriptor again.
    fd_ = -1;
    if (close(fd) != 0) ThrowFileError("Cannot close file", temporaryPath_, errno);
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        ThrowFileError("Cannot replace file", targetPath_, errno);
    }
    committed_ = true;
}
