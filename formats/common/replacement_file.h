#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A conversion's output, written to a temporary file and put in place of its target by one
// rename once complete, so the target is either the old file or the whole new one.
// The temporary file gets a name of its own: the usual temporary name with a random
// suffix, created exclusively and without following a symbolic link, with another suffix
// on a clash. So no file but the target is ever removed or overwritten, whatever stands
// at the usual name; a crash can leave a temporary file behind but never cost one.
// If the conversion fails before Commit, the temporary file is removed.
class TReplacementFile {
  public:
    TReplacementFile(const std::string& usualTemporaryPath, const std::string& targetPath);
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;
    ~TReplacementFile();

    void Write(const std::uint8_t* data, std::size_t count);
    void Write(std::string_view text);
    // Closes the temporary file and renames it to the target, replacing an older one.
    void Commit();

  private:
    int fd_ = -1;
    std::string temporaryPath_;
    std::string targetPath_;
    bool committed_ = false;
};
