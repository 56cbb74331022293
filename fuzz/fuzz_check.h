#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "fakes.h"
#include "temp_dir.h"

// Stops the run loudly when an invariant does not hold, so the fuzzer keeps the input.
[[noreturn]] void FailInvariant(const std::string& what);
inline void Require(bool holds, const char* what) {
    if (!holds) FailInvariant(what);
}

// The fuzzer's bytes, taken from the front; an exhausted input gives zeros.
class TFuzzInput {
  public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t TakeByte();
    Bytes TakeRest();

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A small generator of chunk sizes and counts, seeded by one input byte, so one byte of
// the input chooses a whole way of cutting the stream.
class TChoices {
  public:
    explicit TChoices(std::uint8_t seed) : state_(0x9E3779B9u ^ (seed * 0x01000193u)) {}
    std::uint32_t Next();
    // A number from 1 to limit.
    std::size_t UpTo(std::size_t limit) { return 1 + Next() % limit; }

  private:
    std::uint32_t state_;
};

// A view that holds the progress display to its promises at every step.
class TCheckingView : public TRecordingView {
  public:
    void ShowProgress(int maximum, int position) override;
    void ShowPercent(const std::string& text) override;
};

// Every entry of a folder by name: a file's bytes, "link to <target>" or "folder".
using TFolderContents = std::map<std::string, std::string>;
TFolderContents DescribeFolder(const std::filesystem::path& folder);
std::string AsText(const Bytes& bytes);

// A folder the harness owns for the whole run, emptied before each input; the saved files
// go into a folder inside it, so a file written beside that folder shows up in the root.
// (A file written by a relative name lands in the current folder, which the replay
// program and scripts/fuzz.sh keep empty and check.)
class TFuzzFolder {
  public:
    TFuzzFolder();
    // Empties the root and makes the "saved" folder in it again; returns that folder.
    const std::filesystem::path& Fresh();
    // The root holds nothing but the saved folder: nothing was written beside it.
    void RequireNothingBesideSaved() const;
    const std::filesystem::path& Saved() const { return saved_; }

  private:
    TTempDir owner_;
    std::filesystem::path saved_;
};
