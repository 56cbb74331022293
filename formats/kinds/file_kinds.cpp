/*
 * Maps file extensions to what a receive writes and what a send does, from one fixed table. The
 * dialogs' filters and the receive help are derived from the same rows. Every predicate looks its
 * path up through KindOf, which matches extensions regardless of case. An unknown extension saves
 * as a snapshot and has none of the special send kinds. Grouped gathers rows under a chosen text
 * in first-seen order; Filters and ReceiveFormatsHelp format those groups.
 */
#include "file_kinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "block_header.h"
#include "file_name.h"

namespace {

constexpr char kSnapshotHelp[] = "a snapshot: header and data as they travelled";
constexpr char kTapeHelp[] = "a TAP or TZX tape image";

// Adding a kind of file is adding a row here.
constexpr std::array<TFileKind, 12> kFileKinds = {{
    {".snp", TSaveFormat::Snapshot, TSendKind::BlockFile, "Dazov Snapshot Files",
     "Dazov Snapshot Files", kSnapshotHelp},
    {".dazov", TSaveFormat::Snapshot, TSendKind::BlockFile, "Dazov Snapshot Files",
     "Dazov Snapshot Files", kSnapshotHelp},
    {".scr", TSaveFormat::Snapshot, TSendKind::BareScreen, "", "Screen Files", kSnapshotHelp},
    {".tap", TSaveFormat::Tap, TSendKind::TapeImage, "TAP Files", "Tape Images", kTapeHelp},
    {".tzx", TSaveFormat::Tzx, TSendKind::TapeImage, "TZX Files", "Tape Images", kTapeHelp},
    {".pzx", TSaveFormat::Snapshot, TSendKind::TapeImage, "", "Tape Images", kSnapshotHelp},
    {".z80", TSaveFormat::Snapshot, TSendKind::MachineSnapshot, "", "Snapshots", ""},
    {".sna", TSaveFormat::Snapshot, TSendKind::MachineSnapshot, "", "Snapshots", ""},
    {".szx", TSaveFormat::Snapshot, TSendKind::MachineSnapshot, "", "Snapshots", ""},
    {".hls", TSaveFormat::Headerless, TSendKind::BlockFile, "Headerless Snapshot Files", "",
     "the data alone"},
    // Never received as such: a received program's listing is named after the saved file.
    {".bas", TSaveFormat::Snapshot, TSendKind::BasicText, "", "BASIC text", ""},
    // Read whole by the window's Get File or dazov-cli cartridge, never by a receive.
    {".mdr", TSaveFormat::Cartridge, TSendKind::Cartridge, "Microdrive cartridge", "", ""},
}};

const TFileKind* KindOf(const std::string& path) {
    const std::string extension = UpperExtension(path);
    for (const TFileKind& kind : kFileKinds) {
        // Each row's lower-case extension is upper-cased here, so it can be compared with what
        // UpperExtension returns for the path.
        std::string upper = kind.extension;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // The first matching row wins; the pointer is into the static table, so it stays valid for
        // the program's run.
        if (upper == extension) return &kind;
    }
    return nullptr;
}

// The rows' texts in the order first named, each with the extensions of the rows naming it.
template <typename TextOf>
std::vector<std::pair<std::string, std::vector<std::string>>> Grouped(TextOf textOf) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const TFileKind& kind : kFileKinds) {
        const std::string text = textOf(kind);
        // An empty text keeps the row out of this list: .scr, for one, has no save filter.
        if (text.empty()) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == text; });
        // A text not seen before opens a group at the end, which keeps first-named order: the open
        // filters run Dazov Snapshot Files, Screen Files, Tape Images, Snapshots, BASIC text.
        if (group == groups.end()) group = groups.insert(groups.end(), {text, {}});
        group->second.push_back(kind.extension);
    }
    return groups;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& before,
                   const std::string& between) {
    std::string text;
    // The separator goes only between parts, the prefix before each: {".tap", ".tzx"} with "*" and
    // ";" gives "*.tap;*.tzx".
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + before + part;
    return text;
}

template <typename FilterOf>
std::vector<std::string> Filters(FilterOf filterOf) {
    std::vector<std::string> filters;
    for (const auto& [name, extensions] : Grouped(filterOf)) {
        // For example, "Tape Images (*.tap;*.tzx;*.pzx)".
        filters.push_back(name + " (" + Joined(extensions, "*", ";") + ")");
    }
    return filters;
}

}  // namespace

TSaveFormat SaveFormatOf(const std::string& path) {
    const TFileKind* kind = KindOf(path);
    // A path with no known extension, or none at all, is saved as a snapshot.
    return kind != nullptr ? kind->save : TSaveFormat::Snapshot;
}

bool IsTapeImagePath(const std::string& path) {
    const TFileKind* kind = KindOf(path);
    return kind != nullptr && kind->send == TSendKind::TapeImage;
}

bool IsBasicTextPath(const std::string& path) {
    const TFileKind* kind = KindOf(path);
    return kind != nullptr && kind->send == TSendKind::BasicText;
}

bool IsMachineSnapshotPath(const std::string& path) {
    const TFileKind* kind = KindOf(path);
    return kind != nullptr && kind->send == TSendKind::MachineSnapshot;
}

bool IsCartridgeImagePath(const std::string& path) {
    const TFileKind* kind = KindOf(path);
    // Tests the save format, not the send kind; only the .mdr row has Cartridge in both.
    return kind != nullptr && kind->save == TSaveFormat::Cartridge;
}

bool IsTapeSaveFormat(TSaveFormat format) {
    return format == TSaveFormat::Tap || format == TSaveFormat::Tzx;
}

bool IsBareScreenFile(const std::string& path, std::uintmax_t size) {
    const TFileKind* kind = KindOf(path);
    // Both must hold: a .scr file of any other length is not taken as a bare screen.
    return size == kScreenLength && kind != nullptr && kind->send == TSendKind::BareScreen;
}

std::vector<std::string> SaveDialogFilters() {
    return Filters([](const TFileKind& kind) { return kind.saveFilter; });
}

std::vector<std::string> OpenDialogFilters() {
    return Filters([](const TFileKind& kind) { return kind.openFilter; });
}

std::string ReceiveFormatsHelp() {
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t width = 0;
    for (const auto& [text, extensions] :
         Grouped([](const TFileKind& kind) { return kind.help; })) {
        lines.emplace_back(Joined(extensions, "", ", "), text);
        width = std::max(width, lines.back().first.size());
    }
    // Appended after the width is measured; the loop below pads it to the same column as the
    // others.
    lines.emplace_back("any other extension", "a snapshot");
    std::string help;
    for (auto& [names, text] : lines) {
        // Pads the names to two past the widest: ".snp, .dazov, .scr, .pzx" is 24 characters, so
        // every text starts at column 26.
        names.resize(std::max(width, names.size()) + 2, ' ');
        help += "  " + names + text + "\n";
    }
    return help;
}
