/*
 * Reads a snapshot file's block header and works out how many data bytes follow it, turning read
 * errors and size errors into usage errors.
 */
#include "snapshot_file.h"

#include <filesystem>

#include "errors.h"
#include "exit_codes.h"
#include "source_file.h"

TSnapshotFacts ReadSnapshotFacts(const std::string& path) {
    TSnapshotFacts facts;
    try {
        TSourceFile source(path);
        const std::size_t got = source.ReadUpTo(facts.header.bytes.data(), TBlockHeader::kSize);
        // A file shorter than one header cannot be a snapshot, even an incomplete one.
        if (got < TBlockHeader::kSize) {
            ThrowUsage(path + " is not a snapshot file: it is shorter than the " +
                       std::to_string(TBlockHeader::kSize) + "-byte block header");
        }
        source.Close();
        // The data count is the file's size less the header, e.g. a file of kSize + 100 bytes
        // gives 100, which Complete compares with the header's length.
        facts.dataBytes =
            static_cast<std::int64_t>(std::filesystem::file_size(path)) - TBlockHeader::kSize;
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    } catch (const std::filesystem::filesystem_error& error) {
        ThrowUsage("Cannot read the size of file \"" + path + "\": " + error.code().message());
    }
    return facts;
}
