/*
 * Shared tools for the fuzz harnesses: an abort on a broken invariant, front-first reading of the
 * input, a seeded chunk-size generator, a view that checks progress values before recording them,
 * and a map of a folder's entries for comparison. TFuzzFolder::Fresh is meant to be called once
 * per input. It clears the root so that RequireNothingBesideSaved sees only that input's writes.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

void FailInvariant(const std::string& what) {
    std::fprintf(stderr, "Invariant broken: %s\n", what.c_str());
    std::abort();
}

std::uint8_t TFuzzInput::TakeByte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
}

Bytes TFuzzInput::TakeRest() {
    Bytes rest(data_, data_ + size_);
    data_ += size_;
    size_ = 0;
    return rest;
}

std::uint32_t TChoices::Next() {
    // A 32-bit xorshift step. The same seed always gives the same sequence, so a kept input
    // replays with the same cutting.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

void TCheckingView::ShowProgress(int newMaximum, int newPosition) {
    Require(newMaximum >= 0 && newPosition >= 0 && newPosition <= newMaximum,
            "the progress position stays within 0..maximum");
    TRecordingView::ShowProgress(newMaximum, newPosition);
}

void TCheckingView::ShowPercent(const std::string& text) {
    const bool digits = text.size() >= 2 && text.size() <= 4 && text.back() == '%' &&
                        text.find_first_not_of("0123456789") == text.size() - 1;
    Require(digits && std::stoi(text) <= 100, "the percentage is a whole number from 0 to 100");
    TRecordingView::ShowPercent(text);
}

std::string AsText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

TFolderContents DescribeFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    TFolderContents contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links are tested first, so a planted link is recorded as its target path rather than
        // followed as a folder or read through as a file.
        if (entry.is_symlink()) {
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            contents[name] = "folder";
        } else {
            contents[name] = AsText(ReadBytes(entry.path().string()));
        }
    }
    return contents;
}

TFuzzFolder::TFuzzFolder() : saved_(owner_.Root() / "saved") {}

const std::filesystem::path& TFuzzFolder::Fresh() {
    for (const auto& entry : std::filesystem::directory_iterator(owner_.Root())) {
        // Removing every entry, the saved folder included, and then creating it again gives each
        // input an empty folder.
        std::filesystem::remove_all(entry.path());
    }
    std::filesystem::create_directory(saved_);
    return saved_;
}

void TFuzzFolder::RequireNothingBesideSaved() const {
    Require(DescribeFolder(owner_.Root()) == TFolderContents{{"saved", "folder"}},
            "nothing is written outside the saved file's folder");
}
