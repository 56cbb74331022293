/*
 * Reads and writes whole files as byte vectors, turning each failure into TFileError with the path
 * and errno's text. errno is cleared before each operation so an older value is not reported. If a
 * stream fails without setting errno, "input/output error" is used instead.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "tool_errors.h"

namespace {

[[noreturn]] void Fail(const std::string& action, const std::string& path) {
    // Captured first, because building the message could change errno.
    const int error = errno;
    throw TFileError("cannot " + action + " " + path + ": " +
                     (error ? std::strerror(error) : "input/output error"));
}

}  // namespace

TBytes ReadFileBytes(const std::string& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("read", path);
    std::error_code ignored;
    // Opening a folder can succeed, so it is refused by name. The check comes after the open, so a
    // missing path reports the open's own error.
    if (std::filesystem::is_directory(path, ignored)) {
        throw TFileError("cannot read " + path + ": it is a folder");
    }
    TBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) Fail("read", path);
    return bytes;
}

std::ofstream CreateOutputFile(const std::string& path) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) Fail("create", path);
    return out;
}

void WriteFileBytes(std::ofstream& file, const std::string& path, const TBytes& bytes) {
    errno = 0;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so a failure to flush buffered bytes also counts as a write
    // failure.
    file.close();
    if (!file) Fail("write", path);
}
