/*
 * Finds and loads the ROM images a machine needs. FindRoms takes the files the caller names, if
 * there are any. Otherwise FindIn looks for the standard names in the given folders, in order, and
 * a 48K falls back to opense.rom. Read loads each chosen file through ReadRom into a TRomSet along
 * with its path. A missing, unreadable or wrongly sized ROM ends in a TransferError that names
 * what was wanted and where it was looked for.
 */
#include "rom_search.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "errors.h"

namespace {

namespace fs = std::filesystem;

TMemoryBank ReadRom(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TransferError("Cannot read the ROM image \"" + path + "\"");
    // The whole file is read, so the size check sees every byte; any length other than exactly one
    // bank is refused.
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.size() != kBankSize) {
        throw TransferError("\"" + path + "\" is no Spectrum ROM image: it holds " +
                            std::to_string(bytes.size()) + " bytes, not 16384");
    }
    TMemoryBank page;
    for (std::size_t i = 0; i < kBankSize; ++i) page[i] = static_cast<std::uint8_t>(bytes[i]);
    return page;
}

TRomSet Read(const std::vector<std::string>& files) {
    TRomSet set;
    set.files = files;
    for (const std::string& file : files) set.pages.push_back(ReadRom(file));
    return set;
}

// The first folder holding every one of names, as paths; empty when none does.
std::vector<std::string> FindIn(const std::vector<std::string>& folders,
                                const std::vector<std::string>& names) {
    for (const std::string& folder : folders) {
        std::vector<std::string> paths;
        // The error_code overload makes a missing or unreadable folder count as not holding the
        // file, instead of throwing.
        std::error_code error;
        for (const std::string& name : names) {
            const fs::path path = fs::path(folder) / name;
            if (fs::is_regular_file(path, error)) paths.push_back(path.string());
        }
        // Only a folder holding every name counts, so 128-0.rom in one folder and 128-1.rom in
        // another are never paired.
        if (paths.size() == names.size()) return paths;
    }
    return {};
}

std::string Listed(const std::vector<std::string>& items, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items are joined with commas and the last with the given word: a, b, c with "and" gives
        // "a, b and c".
        if (i > 0) text += i + 1 == items.size() ? " " + last + " " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> RomFolders() {
    std::vector<std::string> folders;
    // An unset or empty variable adds no folder.
    if (const char* named = std::getenv("DAZOV_ROMS"); named != nullptr && *named != '\0') {
        folders.emplace_back(named);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back((fs::path(home) / ".local/share/dazov/roms").string());
    }
    folders.emplace_back("/usr/share/spectrum-roms");
    return folders;
}

TRomSet FindRoms(TMachineModel machine, const std::vector<std::string>& given,
                 const std::vector<std::string>& folders) {
    const bool is128 = machine == TMachineModel::Spectrum128K;
    const std::vector<std::string> names = is128
                                               ? std::vector<std::string>{"128-0.rom", "128-1.rom"}
                                               : std::vector<std::string>{"48.rom"};
    if (!given.empty()) {
        // Named files are never searched for. Their count must match the machine, and their order
        // is taken as page 0 then page 1.
        if (given.size() != names.size()) {
            throw TransferError(is128 ? "A 128K Spectrum takes two ROM images, 0 then 1"
                                      : "A 48K Spectrum takes one ROM image");
        }
        return Read(given);
    }
    if (const auto found = FindIn(folders, names); !found.empty()) return Read(found);
    if (!is128) {
        // Only a 48K has a free fallback, and the note tells the user which file was used in place
        // of 48.rom.
        if (const auto free = FindIn(folders, {"opense.rom"}); !free.empty()) {
            TRomSet set = Read(free);
            set.note = "No 48K Spectrum ROM (48.rom) was found, so OpenSE BASIC (" + free[0] +
                       ") stands in for it: a loader that calls a routine only the original "
                       "ROM has may fail.";
            return set;
        }
    }
    throw TransferError(std::string("Dazov's Spectrum needs the ") + (is128 ? "128K" : "48K") +
                        " ROM" + (is128 ? "s " : " ") + Listed(names, "and") +
                        ", found in none of " + Listed(folders, "or") +
                        " (Debian's spectrum-roms package puts them in /usr/share/spectrum-roms" +
                        (is128 ? ")" : "; opense-basic puts a free stand-in, opense.rom, there)"));
}
