#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The saved file as a conversion reads it. Every read is checked; a read that would run
// past the end of the file throws, since the header promised more than is there.
class TSourceFile {
  public:
    explicit TSourceFile(const std::string& path);
    TSourceFile(const TSourceFile&) = delete;
    TSourceFile& operator=(const TSourceFile&) = delete;
    ~TSourceFile();

    void ReadExactly(std::uint8_t* buffer, std::size_t count);
    // Reads until count bytes or the end of the file; returns how many were read.
    std::size_t ReadUpTo(std::uint8_t* buffer, std::size_t count);
    bool AtEnd() { return BytesLeft() == 0; }
    // How many bytes follow the ones read so far.
    std::int64_t BytesLeft();
    const std::string& Path() const { return path_; }
    void Close();

  private:
    int fd_ = -1;
    std::string path_;
    std::int64_t offset_ = 0;
};
