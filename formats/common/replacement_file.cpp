/*
 * Writes a conversion's output to a newly created temporary file and renames it over the target
 * only in Commit. The constructor tries random suffixes on the usual temporary name until an
 * exclusive create succeeds. Write loops over partial writes. The destructor removes the temporary
 * file whenever Commit has not finished.
 */
#include "replacement_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "errors.h"

namespace {

// Enough tries that only a folder flooded on purpose runs out of them.
constexpr int kCreateAttempts = 100;
constexpr std::size_t kSuffixLength = 6;

// "." and random letters and digits, as mkstemp would choose them.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof counts the closing NUL, so the upper bound is 61: one index for each of the 62
    // letters and digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix = ".";
    for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kAlphabet[pick(generator)];
    return suffix;
}

}  // namespace

TReplacementFile::TReplacementFile(const std::string& usualTemporaryPath,
                                   const std::string& targetPath)
    : targetPath_(targetPath) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        temporaryPath_ = usualTemporaryPath + RandomSuffix();
        // O_EXCL makes the create fail if anything already stands at the name, a symbolic link
        // included, so no existing file is ever opened for writing.
        fd_ = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0666);
        if (fd_ >= 0) return;
        // Only a name clash is worth another suffix; any other error would repeat, so the loop
        // stops.
        if (errno != EEXIST) break;
    }
    // Reports the last name tried and the last error: either the error that stopped the loop, or
    // EEXIST after every attempt clashed.
    ThrowFileError("Cannot create file", temporaryPath_, errno);
}

TReplacementFile::~TReplacementFile() {
    // After a rename the temporary name is the target, so unlinking it would remove the new file.
    if (committed_) return;
    // Only reached while the conversion's own error is on its way; the file is ours alone.
    if (fd_ >= 0) close(fd_);
    // Runs even when fd_ is -1: if Commit's close failed, the file still stands under the
    // temporary name.
    unlink(temporaryPath_.c_str());
}

void TReplacementFile::Write(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd_, data, count);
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
    // fd_ is cleared before close, so if close throws, the destructor does not close the
    // descriptor a second time.
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) ThrowFileError("Cannot close file", temporaryPath_, errno);
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        ThrowFileError("Cannot replace file", targetPath_, errno);
    }
    // Set only after the rename succeeds; a failed rename leaves the destructor to remove the
    // temporary file.
    committed_ = true;
}
