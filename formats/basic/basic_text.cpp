#include "basic_text.h"

#include <filesystem>
#include <vector>

#include "block_header.h"
#include "keyword_table.h"
#include "pad.h"
#include "replacement_file.h"
#include "source_file.h"

namespace {

// The listing is built beside the saved file, on the same file system as its final name.
std::string ListingTemporaryPath(const std::string& fileName) {
    return (std::filesystem::path(fileName).parent_path() / "DAZOV.TMP").string();
}

// One program line as text: the line number in four characters, a space, then the
// line's bytes with keywords spelt out and the hidden forms of numbers left out.
std::string ListLine(std::uint16_t lineNumber, const std::uint8_t* content, std::size_t length) {
    std::string text = PadNumber(lineNumber, 4) + " ";
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = content[i];
        if (b >= 128 && b < kFirstKeywordCode) {
            text += "\"+CHR " + std::to_string(b) + "+\"";
        } else if (b >= kFirstKeywordCode) {
            text += " ";
            text += KeywordTable[b - kFirstKeywordCode];
            text += " ";
        } else if (b == 127) {
            text += "(C)";
        } else if (b == kNumberMarker) {
            i += kNumberFormSize;  // the loop's bound keeps this within the line
        } else if (b >= 32) {
            text += static_cast<char>(b);
        }
    }
    return text;
}

}  // namespace

void ListProgram(TSourceFile& source, const std::function<void(const std::string&)>& sink) {
    // A line's length is a 16-bit number.
    std::vector<std::uint8_t> lineBuffer(65536);
    std::uint8_t* const buffer = lineBuffer.data();
    source.ReadExactly(buffer, TBlockHeader::kSize);
    const std::size_t extent = buffer[5] + 256 * buffer[6];
    if (!source.AtEnd()) {
        // Each line takes its length plus 4 bytes of the extent; the first line is read
        // even when the extent is 0.
        std::size_t used = 0;
        do {
            std::uint8_t lineHead[4];
            source.ReadExactly(lineHead, sizeof lineHead);
            const auto lineNumber = static_cast<std::uint16_t>(lineHead[0] * 256 + lineHead[1]);
            const std::size_t lineLength = lineHead[2] + 256 * lineHead[3];
            used += lineLength + 4;
            source.ReadExactly(buffer, lineLength);
            sink(ListLine(lineNumber, buffer, lineLength));
        } while (used < extent);
    }
}

void WriteBasicText(const TConversionPaths& paths) {
    TSourceFile source(paths.snapshot);
    TReplacementFile listing(paths.temporary, paths.target);
    ListProgram(source, [&listing](const std::string& line) { listing.Write(line + "\r\n"); });
    source.Close();
    listing.Commit();
}

void ConvertToBasicText(const std::string& savedPath) {
    WriteBasicText({savedPath, savedPath + ".BAS", ListingTemporaryPath(savedPath)});
}
