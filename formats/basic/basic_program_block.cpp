/*
 * Turns a BASIC text file into a Spectrum program and saves it. ReadBasicTextFile tokenises the
 * text and rejects an empty or oversized program. ProgramBlock wraps the bytes in a header.
 * WriteProgramFile writes that block either as a tape image or as header bytes followed by data.
 */
#include "basic_program_block.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "conversion_paths.h"
#include "replacement_file.h"
#include "tape_blocks.h"

namespace {

// Program, variables and the machine stack share the memory from where BASIC starts to
// the user-defined graphics.
constexpr std::size_t kLargestProgram = 65368 - kProgramStart - 1024;

}  // namespace

TBasicProgram ReadBasicTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TransferError("Cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw TransferError("Cannot read " + path);
    const std::string name = std::filesystem::path(path).filename().string();
    TBasicProgram program;
    // A tokeniser error is thrown again with the file's name added, keeping its text line and
    // reason.
    try {
        program = TokeniseBasicText(text.str());
    } catch (const TBasicTextError& error) {
        throw TBasicTextError(error.TextLine(), error.Reason(), name);
    }
    if (program.lines == 0) throw TransferError(name + " holds no program lines");
    // The size is checked only after tokenising, since hidden number forms make the stored program
    // longer than the text.
    if (program.bytes.size() > kLargestProgram) {
        throw TransferError(name + " makes a program of " + std::to_string(program.bytes.size()) +
                            " bytes; a Spectrum holds at most " + std::to_string(kLargestProgram));
    }
    return program;
}

TOutgoingBlock ProgramBlock(const TBasicProgram& program, std::optional<std::uint16_t> autostart) {
    TOutgoingBlock block;
    // This never truncates for a program that passed ReadBasicTextFile, whose limit is below
    // 65536.
    const auto length = static_cast<std::uint16_t>(program.bytes.size());
    // The length goes in twice: once as the whole block and once as the lines alone, which are
    // equal because no variables follow.
    MakeHeader(block.header, 0, kProgramStart, length, length, autostart.value_or(kNoAutostart), 0);
    block.data = program.bytes;
    return block;
}

std::string ProgramSizeText(const TBasicProgram& program) {
    return std::to_string(program.lines) + (program.lines == 1 ? " line, " : " lines, ") +
           std::to_string(program.bytes.size()) + " bytes";
}

std::string ProgramNameFor(const std::string& path) {
    // For example, "adventure_game.bas" gives "adventure_". A shorter stem stays as it is.
    return std::filesystem::path(path).stem().string().substr(0, 10);
}

void WriteProgramFile(const TOutgoingBlock& block, const std::string& name,
                      const std::string& outputPath, TSaveFormat format) {
    std::vector<std::uint8_t> bytes;
    // A tape image holds two blocks, the header flagged 0x00 and the data flagged 0xFF. A TZX
    // image puts its signature first.
    if (format == TSaveFormat::Tap || format == TSaveFormat::Tzx) {
        const bool tzx = format == TSaveFormat::Tzx;
        if (tzx) AddTzxSignature(bytes);
        AddBlock(bytes, 0x00, TapeHeaderData(block.header, name), tzx);
        AddBlock(bytes, 0xFF, block.data, tzx);
    } else {
        bytes.assign(block.header.bytes.begin(), block.header.bytes.end());
        bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    }
    TReplacementFile file(IntoFile(outputPath, outputPath).temporary, outputPath);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}
