#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct stat;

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
    bool AtEnd();
    // Whether the directory entry described by entry is this very file.
    bool IsSameFile(const struct stat& entry) const;
    void Close();

  private:
    int fd_ = -1;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::int64_t offset_ = 0;
};
