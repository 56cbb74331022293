#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "source_file.h"

// A conversion's output, written to a temporary file and put in place of its target by one
// rename once complete, so the target is either the old file or the whole new one.
// The temporary file is created without following a symbolic link: a link planted at its
// name makes the creation fail instead of redirecting the writes. A regular file left there
// by an earlier run is replaced, unless it is the saved file itself. If the conversion
// fails before Commit, the temporary file is removed.
class TReplacementFile {
  public:
    TReplacementFile(const std::string& temporaryPath, const std::string& targetPath,
                     const TSourceFile& source);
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
