/*
 * Copies the screen data out of a saved block file, skipping its header, and writes it alone
 * through a TReplacementFile. ConvertToScr writes that file beside the saved one, under its name
 * with ".SCR" appended.
 */
#include "screen_file.h"

#include "block_header.h"
#include "replacement_file.h"
#include "source_file.h"

std::string ScreenFileName(const std::string& savedPath) {
    return savedPath + ".SCR";
}

std::vector<std::uint8_t> ReadScreenBlock(const std::string& snapshotPath) {
    TSourceFile source(snapshotPath);
    TBlockHeader header;
    // The header is read only to step past it; its contents are not checked.
    source.ReadExactly(header.bytes.data(), TBlockHeader::kSize);
    std::vector<std::uint8_t> screen(kScreenLength);
    // Throws if fewer than kScreenLength bytes follow the header; any bytes beyond them are
    // ignored.
    source.ReadExactly(screen.data(), kScreenLength);
    source.Close();
    return screen;
}

void WriteScreenFile(const TConversionPaths& paths) {
    // The source is read whole before the output file is created.
    const std::vector<std::uint8_t> bytes = ReadScreenBlock(paths.snapshot);
    TReplacementFile screen(paths.temporary, paths.target);
    screen.Write(bytes.data(), bytes.size());
    screen.Commit();
}

void ConvertToScr(const std::string& savedPath) {
    WriteScreenFile(BesideSavedFile(savedPath, ScreenFileName(savedPath)));
}
