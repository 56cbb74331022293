#include "transfer_file.h"

#include <cerrno>

#include "errors.h"

TTransferFile::~TTransferFile() {
    Discard();
}

void TTransferFile::CreateForWriting(const std::string& path) {
    Discard();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) ThrowFileError("Cannot create file", path, errno);
    std::setvbuf(file, nullptr, _IONBF, 0);
    file_ = file;
    path_ = path;
}

void TTransferFile::OpenForReading(const std::string& path) {
    Discard();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) ThrowFileError("Cannot open file", path, errno);
    file_ = file;
    path_ = path;
}

void TTransferFile::WriteByte(std::uint8_t byte) {
    errno = 0;
    if (std::fputc(byte, file_) == EOF) ThrowFileError("Cannot write to file", path_, errno);
}

bool TTransferFile::AtEnd() {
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

void TTransferFile::Close() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) ThrowFileError("Cannot close file", path_, errno);
}

void TTransferFile::Discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
}
