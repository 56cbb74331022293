/*
 * Builds the single block that convert takes as INPUT, leaving a snapshot file path and its header
 * for the rest of the command. A tape image gives its chosen block, a raw file given --start gives
 * Bytes at that address, and a bare screen file gives a screen block. MakeSnapshot writes each of
 * these to a temporary file, which the destructor unlinks. Any other file must already be a
 * complete snapshot and is used where it lies, with temporary_ left false so it is never deleted.
 */
#include "convert_input.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "errors.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "foreign_file.h"
#include "snapshot_file.h"
#include "tape_choice.h"
#include "tape_header.h"

namespace {

// Reads the whole file into memory. A file that cannot be opened and a read that fails both end
// the command with kExitUsage.
std::vector<std::uint8_t> WholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) ThrowUsage("Cannot open file \"" + path + "\"");
    // Copies through the stream buffer, so every byte arrives as it is, with none skipped or
    // translated.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
    // Only badbit is tested: reaching the end of the file is not an error here.
    if (file.bad()) ThrowUsage("Cannot read file \"" + path + "\"");
    return bytes;
}

// Bytes at start, as SAVE "name" CODE start,length makes them.
TBlockHeader BytesHeader(std::uint16_t start, std::uintmax_t length, const std::string& what) {
    // Empty data is refused, and the last byte must lie at or below 65535. With start 32768, 32768
    // bytes fit (32768 + 32768 = 65536) but 32769 do not. The sum is taken in std::uintmax_t, so
    // the 16-bit start does not wrap it.
    if (length == 0 || length + start > 65536) {
        ThrowUsage(what + " holds " + std::to_string(length) + " bytes, which do not fit between " +
                   std::to_string(start) + " and the top of memory (65536)");
    }
    return BytesHeaderAt(start, static_cast<std::uint16_t>(length));
}

// Turns a 1-based --block number into its row. It refuses numbers outside 1 to rows.size(), and
// rows marked not sendable, passing on the row's own reason text.
const TTapeRow& ChosenRow(const std::vector<TTapeRow>& rows, int number, const std::string& path) {
    if (number < 1 || static_cast<std::size_t>(number) > rows.size()) {
        ThrowUsage("--block " + std::to_string(number) + ": " + path + " has blocks 1 to " +
                   std::to_string(rows.size()) + " (see dazov-cli info)");
    }
    // Block numbers start at 1, so block 1 is rows[0].
    const TTapeRow& row = rows[static_cast<std::size_t>(number) - 1];
    if (!row.sendable) {
        ThrowUsage("--block " + std::to_string(number) + " is " + row.kind +
                   ", which holds no bytes of its own: " + row.reason);
    }
    return row;
}

}  // namespace

// options.files[0] is the INPUT. The tape test comes first, so a tape image is never read as a
// snapshot.
TBlockInput::TBlockInput(const TCliOptions& options) {
    const std::string& input = options.files[0];
    if (IsTapeImagePath(input)) {
        const TTapeListing listing = ReadTapeListing(input);
        const TTapeRow& row = ChosenRow(listing.rows, *options.block, input);
        // A block whose header cannot be used takes its address only from --start. BytesHeader
        // then makes it Bytes there, once it has checked that they fit.
        if (row.needsStartAddress && !options.start) {
            ThrowUsage("--block " + std::to_string(row.number) + " has no usable tape header (" +
                       row.reason + "); give --start ADDRESS to make it bytes there");
        }
        const TBlockHeader header = row.needsStartAddress
                                        ? BytesHeader(*options.start, row.data.size(), "the block")
                                        : row.header;
        MakeSnapshot(header, row.data);
        return;
    }
    // From here INPUT is an ordinary file, for which --block means nothing.
    if (options.block) ThrowUsage("--block goes with a tape image INPUT (.tap, .tzx, .pzx)");
    std::error_code error;
    // This overload of file_size does not throw; each use of size below first checks error.
    const auto size = std::filesystem::file_size(input, error);
    if (options.start) {
        // The size first: a file too large for memory is refused before it is read.
        BytesHeader(*options.start, error ? 0 : size, input);
        const std::vector<std::uint8_t> bytes = WholeFile(input);
        // The header is built again from the bytes actually read, so it matches what is written
        // even if the file changed after it was measured.
        MakeSnapshot(BytesHeader(*options.start, bytes.size(), input), bytes);
    } else if (!error && IsBareScreenFile(input, size)) {
        MakeSnapshot(BytesHeaderAt(kScreenStart, kScreenLength), WholeFile(input));
    } else {
        // Anything else has to be a snapshot, whose first bytes are read as a block header.
        const TSnapshotFacts facts = ReadSnapshotFacts(input);
        const std::string foreign = NotABlockReason(input, facts.header);
        if (!foreign.empty()) {
            ThrowUsage(foreign + "; a file of bytes converts with --start ADDRESS");
        }
        // A snapshot for which Complete() is false is refused, and the message gives both byte
        // counts.
        if (!facts.Complete()) {
            ThrowUsage(input + " holds " + std::to_string(facts.dataBytes) +
                       " data bytes, but its header gives " +
                       std::to_string(facts.header.Length()));
        }
        // Used where it lies: temporary_ stays false, so the destructor never removes the user's
        // file.
        snapshot_ = input;
        header_ = facts.header;
    }
}

// Removes only a file that MakeSnapshot made.
TBlockInput::~TBlockInput() {
    if (temporary_) ::unlink(snapshot_.c_str());
}

// Written where temporary files belong, never beside the user's files.
void TBlockInput::MakeSnapshot(const TBlockHeader& header, const std::vector<std::uint8_t>& data) {
    // mkstemp creates and opens a file with a unique name, writing that name over the XXXXXX in
    // place, so pattern then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "dazov-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw TransferError("Cannot make a temporary file in " + pattern);
    snapshot_ = pattern;
    temporary_ = true;
    header_ = header;
    // The file holds the header's bytes followed by the data, the layout of a snapshot file.
    std::vector<std::uint8_t> bytes(header.bytes.begin(), header.bytes.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    // One write call must take every byte; a short write counts as a failure.
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    // The constructor throws on this path, and an object whose constructor throws never runs its
    // destructor, so the file is unlinked here.
    if (!written) {
        ::unlink(snapshot_.c_str());
        throw TransferError("Cannot write the temporary file " + snapshot_);
    }
}
