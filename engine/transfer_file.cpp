/*
 * Wraps the file a transfer reads from or writes to, so that a receive which fails leaves the disk
 * as it was. An existing file is emptied only when the first byte arrives. A file the receive
 * created but never wrote is removed when it is released. Each failure throws through
 * ThrowFileError with the path and errno.
 */
#include "transfer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors.h"

namespace {

// A file removed or made between the two opens below: look again, a few times at most.
constexpr int kOpenAttempts = 3;

}  // namespace

TTransferFile::~TTransferFile() {
    Discard();
}

void TTransferFile::Adopt(std::FILE* file, const std::string& path) {
    file_ = file;
    path_ = path;
    untouched_ = false;
    created_ = false;
}

void TTransferFile::OpenForReceiving(const std::string& path) {
    Discard();
    int fd = -1;
    bool created = false;
    // O_EXCL tells a file made here from one already there. ENOENT after the second open means the
    // file vanished in between, so the loop tries again; any other error ends the loop.
    for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) break;
    }
    if (fd < 0) ThrowFileError("Cannot create file", path, errno);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        // A file made by this call is removed again, so this failure leaves nothing behind.
        if (created) unlink(path.c_str());
        ThrowFileError("Cannot create file", path, error);
    }
    // The stream is unbuffered, so each byte is handed to the system as soon as WriteByte returns.
    std::setvbuf(file, nullptr, _IONBF, 0);
    Adopt(file, path);
    untouched_ = true;
    created_ = created;
}

void TTransferFile::OpenForReading(const std::string& path) {
    Discard();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) ThrowFileError("Cannot open file", path, errno);
    Adopt(file, path);
}

void TTransferFile::EmptyBeforeFirstByte() {
    // Only a regular file has a length to cut; a device takes the bytes as they come.
    struct stat status {};
    const int fd = fileno(file_);
    // A failed fstat, or a regular file that cannot be cut, throws with the errno from that call.
    if (fstat(fd, &status) != 0 || (S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0)) {
        ThrowFileError("Cannot write to file", path_, errno);
    }
    untouched_ = false;
}

void TTransferFile::WriteByte(std::uint8_t byte) {
    if (untouched_) EmptyBeforeFirstByte();
    errno = 0;
    if (std::fputc(byte, file_) == EOF) ThrowFileError("Cannot write to file", path_, errno);
}

bool TTransferFile::AtEnd() {
    // Peeks one byte and pushes it back, so the next ReadByte still gets it.
    const int c = std::fgetc(file_);
    if (c == EOF) {
        if (std::ferror(file_)) ThrowFileError("Cannot read file", path_, errno);
        return true;
    }
    std::ungetc(c, file_);
    return false;
}

std::uint8_t TTransferFile::ReadByte() {
    const int c = std::fgetc(file_);
    if (c == EOF) {
        if (std::ferror(file_)) ThrowFileError("Cannot read file", path_, errno);
        // End of file with no error still throws, with EIO, because the caller expected another
        // byte.
        ThrowFileError("Cannot read file", path_, EIO);
    }
    return static_cast<std::uint8_t>(c);
}

std::int64_t TTransferFile::Size() {
    const long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) {
        ThrowFileError("Cannot read the size of file", path_, errno);
    }
    const long size = std::ftell(file_);
    if (size < 0 || std::fseek(file_, here, SEEK_SET) != 0) {
        ThrowFileError("Cannot read the size of file", path_, errno);
    }
    return size;
}

std::FILE* TTransferFile::Release() {
    std::FILE* file = file_;
    file_ = nullptr;
    // A file created here and never written is removed before the handle is handed over.
    if (untouched_ && created_) unlink(path_.c_str());
    untouched_ = false;
    created_ = false;
    return file;
}

void TTransferFile::Close() {
    if (file_ == nullptr) return;
    if (std::fclose(Release()) != 0) ThrowFileError("Cannot close file", path_, errno);
}

void TTransferFile::Discard() {
    if (file_ == nullptr) return;
    std::fclose(Release());
}
