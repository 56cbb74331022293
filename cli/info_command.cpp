/*
 * Prints what a file holds for the info command, judging the file's kind by tests in a fixed
 * order: machine snapshot, cartridge image, tape image, bare screen, and last a block snapshot
 * read as a header plus data. Only that last kind takes --list, and only when the block is a
 * program (type 0). Every other kind refuses --list with kExitUsage.
 */
#include "info_command.h"

#include <filesystem>

#include "activity_log.h"
#include "basic_text.h"
#include "cartridge_image.h"
#include "cartridge_listing.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "foreign_file.h"
#include "machine_snapshot_commands.h"
#include "snapshot_file.h"
#include "source_file.h"
#include "tape_choice.h"

namespace {

// Spectrum lines run up to 9999; a larger autostart means none.
constexpr std::uint16_t kLastLine = 9999;

std::string Kind(const TBlockHeader& header) {
    if (header.IsScreen()) return "screen (SCREEN$)";
    std::string kind = BlockTypeName(header.Type());
    if (header.Type() == 0 && header.Param2() <= kLastLine) {
        kind += ", runs from line " + std::to_string(header.Param2());
    }
    return kind;
}

// A failure while listing is not a usage error, so it leaves with kExitFailed and the original
// message.
void ListTo(const std::string& path, std::ostream& out) {
    try {
        TSourceFile source(path);
        ListProgram(source, [&out](const std::string& line) { out << line << '\n'; });
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
}

}  // namespace

int RunInfo(const TCliOptions& options, std::ostream& out) {
    const std::string& path = options.files[0];
    if (IsMachineSnapshotPath(path)) return RunMachineSnapshotInfo(options, out);
    if (IsCartridgeImagePath(path)) {
        if (options.list) ThrowUsage("--list takes a program snapshot, not a cartridge image");
        const TCartridgeImage image = ReadCartridgeImage(path);
        PrintCartridgeCatalogue(ReadCatalogue(image.sectors), out);
        PrintSectorStates(image, out);
        return kExitDone;
    }
    if (IsTapeImagePath(path)) {
        if (options.list) ThrowUsage("--list takes a program snapshot, not a tape image");
        PrintTapeListing(ReadTapeListing(path), out);
        return kExitDone;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && IsBareScreenFile(path, size)) {
        if (options.list) ThrowUsage("--list takes a program; " + path + " is a screen");
        out << "Screen file of " << kScreenLength << " bytes; sent behind a screen header\n";
        return kExitDone;
    }
    // Short or surplus data is still shown, only marked as such; a first byte that is no block
    // type is refused outright.
    const TSnapshotFacts facts = ReadSnapshotFacts(path);
    const std::string foreign = NotABlockReason(path, facts.header);
    if (!foreign.empty()) ThrowUsage(foreign);
    for (const std::string& line : HeaderLines(facts.header)) out << line << '\n';
    out << "Kind            : " << Kind(facts.header) << '\n';
    out << "Data in file    : " << facts.dataBytes << " bytes";
    if (facts.dataBytes < facts.header.Length()) out << " (incomplete)";
    if (facts.dataBytes > facts.header.Length()) out << " (more than the header gives)";
    out << '\n';
    if (!options.list) return kExitDone;
    // Checked after the header lines are printed, so a refused --list still leaves them on out.
    if (facts.header.Type() != 0) {
        ThrowUsage("--list takes a program; " + path + " holds a " + Kind(facts.header));
    }
    out << '\n';
    ListTo(path, out);
    return kExitDone;
}
