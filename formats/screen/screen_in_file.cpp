/*
 * Looks for a Spectrum screen's bytes in a file and tries four cases in turn. First is a block
 * file whose header is a screen, then a bare .scr file, then a tape image's first screen block.
 * Last is the screen file written beside a received block, accepted only while its bytes still
 * occur inside that block's file. A file is read only if it is a regular file no larger than
 * kLargestSearched, and a relative path is never searched.
 */
#include "screen_in_file.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

#include "block_header.h"
#include "errors.h"
#include "file_kinds.h"
#include "screen_file.h"
#include "source_file.h"
#include "tape_rows.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A received block and its tape image stay well below this; larger files are not searched.
constexpr std::uintmax_t kLargestSearched = 1 << 20;

std::optional<Bytes> ReadRegularFile(const std::string& path) {
    std::error_code error;
    // With the error_code overloads, a missing file, a directory or a failed size query gives no
    // screen rather than an exception.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestSearched) return std::nullopt;
    TSourceFile file(path);
    Bytes bytes(static_cast<std::size_t>(size));
    // Trimmed to what was read, in case the file shrank after its size was taken.
    bytes.resize(file.ReadUpTo(bytes.data(), bytes.size()));
    file.Close();
    return bytes;
}

bool HoldsScreenSnapshot(const Bytes& file) {
    // Needs the header and all 6912 data bytes; a shorter file is no screen snapshot, whatever its
    // header says.
    if (file.size() < TBlockHeader::kSize + kScreenLength) return false;
    TBlockHeader header;
    std::copy_n(file.begin(), TBlockHeader::kSize, header.bytes.begin());
    return header.IsScreen();
}

bool Contains(const Bytes& file, const Bytes& part) {
    return std::search(file.begin(), file.end(),
                       std::boyer_moore_horspool_searcher(part.begin(), part.end())) != file.end();
}

// The first screen block of a tape image; a file that is no readable tape holds none.
std::optional<Bytes> ScreenOnTape(const std::string& path) {
    std::vector<TTapeRow> rows;
    try {
        rows = TapeRows(ReadTapeImage(path));
    } catch (const TransferError&) {
        return std::nullopt;
    }
    for (TTapeRow& row : rows) {
        // The block's data must be exactly one screen long; the first block that passes is taken.
        if (row.header.IsScreen() && row.data.size() == kScreenLength) return std::move(row.data);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Bytes> FindScreenInFile(const std::string& path) {
    if (!std::filesystem::path(path).is_absolute()) return std::nullopt;
    const std::optional<Bytes> file = ReadRegularFile(path);
    if (!file) return std::nullopt;
    if (HoldsScreenSnapshot(*file)) {
        const auto data = file->begin() + TBlockHeader::kSize;
        return Bytes(data, data + kScreenLength);
    }
    if (IsBareScreenFile(path, file->size())) return file;
    if (IsTapeImagePath(path)) {
        // A tape with no screen block falls through to the screen-file check.
        if (std::optional<Bytes> screen = ScreenOnTape(path)) return screen;
    }
    const std::optional<Bytes> screenFile = ReadRegularFile(ScreenFileName(path));
    // The screen file must be exactly one screen long and occur inside the saved file; otherwise
    // it is taken as left over from an earlier receive.
    if (screenFile && screenFile->size() == kScreenLength && Contains(*file, *screenFile)) {
        return screenFile;
    }
    return std::nullopt;
}
