#include "cartridge_from_tape.h"

#include <algorithm>
#include <memory>
#include <set>

#include "errors.h"
#include "keyword_table.h"
#include "loader_rewrite.h"
#include "tape_rows.h"

namespace {

constexpr std::uint8_t kQuote = 34;
// The name the Interface 1 loads and runs when RUN is typed with no program.
const std::string kRunName = "run";
// The 9-byte header leads a saved file's bytes; a record carries 512 of them.
constexpr std::size_t kRecordBytes = kRecordDataSize;

using Bytes = std::vector<std::uint8_t>;

struct TPlannedFile {
    std::string tapeName;
    std::string name;
    std::size_t row = 0;  // index into the tape's rows
    TBlockHeader header;
    Bytes data;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The tape name made a cartridge name: at most 10 characters, not one already taken.
std::string UniqueName(std::string name, const std::set<std::string>& taken) {
    if (name.empty()) name = "file";
    name.resize(std::min(name.size(), kCartridgeNameSize));
    for (int n = 2; taken.count(name) != 0; ++n) {
        const std::string suffix = std::to_string(n);
        name = name.substr(0, std::min(name.size(), kCartridgeNameSize - suffix.size())) + suffix;
    }
    return name;
}

// Refuses a row a cartridge cannot carry; sound alone is passed over.
bool Carried(const TTapeRow& row) {
    if (row.sendable && !row.needsStartAddress) return true;
    if (row.length == 0 && !row.sendable) return false;  // sound only
    throw TransferError("Block " + std::to_string(row.number) + " (" + row.kind +
                        (row.name.empty() ? "" : " " + Quoted(row.name)) +
                        ") cannot go on a cartridge: " + row.reason);
}

// *"m";1;"name", the drive number with its hidden form as the Spectrum stores numbers.
Bytes MicrodriveChannel(const std::string& name) {
    Bytes channel{'*', kQuote, 'm', kQuote, ';', '1', kNumberMarker, 0, 0, 1, 0, 0, ';', kQuote};
    channel.insert(channel.end(), name.begin(), name.end());
    channel.push_back(kQuote);
    return channel;
}

// A tape LOAD "name" compares ten characters, spaces filling a shorter name; "" takes any.
bool NameFits(std::string wanted, const std::string& tapeName) {
    if (wanted.empty()) return true;
    wanted.resize(std::min(wanted.size(), kCartridgeNameSize));
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    return wanted == tapeName;
}

bool TypeFits(std::uint8_t wanted, std::uint8_t type) {
    return wanted == type || (wanted == 1 && type == 2);
}

// The files after a program, found as the tape's LOAD would find them: the next of the kind
// asked for (and of the name, when one is given), from where the last LOAD stopped.
TLoadSource CartridgeSource(const std::vector<TPlannedFile>& files, std::size_t after) {
    auto next = std::make_shared<std::size_t>(after + 1);
    return {[&files, next](const TTapeLoad& load) -> std::optional<Bytes> {
                for (std::size_t i = *next; i < files.size(); ++i) {
                    const TPlannedFile& file = files[i];
                    if (!TypeFits(load.type, file.header.Type())) continue;
                    if (load.name && !NameFits(*load.name, file.tapeName)) continue;
                    *next = i + 1;
                    return MicrodriveChannel(file.name);
                }
                return std::nullopt;
            },
            "from the cartridge"};
}

void SetName(TSector& sector, std::size_t at, const std::string& name) {
    for (std::size_t i = 0; i < kCartridgeNameSize; ++i) {
        sector.bytes[at + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    }
}

// A free sector as FORMAT leaves it, its checksums holding.
TSector FreeSector(int number, const std::string& cartridgeName) {
    TSector sector;
    sector.bytes[0] = 1;
    sector.bytes[1] = static_cast<std::uint8_t>(number);
    SetName(sector, 4, cartridgeName);
    SealSector(sector);
    return sector;
}

// A saved file's records: the nine header bytes, then the data.
std::vector<TSector> Records(const TPlannedFile& file, const std::string& cartridgeName) {
    Bytes bytes(file.header.bytes.begin(), file.header.bytes.end());
    bytes.insert(bytes.end(), file.data.begin(), file.data.end());
    const std::size_t count = (bytes.size() + kRecordBytes - 1) / kRecordBytes;
    std::vector<TSector> records;
    for (std::size_t record = 0; record < count; ++record) {
        TSector sector = FreeSector(0, cartridgeName);
        const std::size_t from = record * kRecordBytes;
        const std::size_t length = std::min(kRecordBytes, bytes.size() - from);
        sector.bytes[15] = static_cast<std::uint8_t>(0x04 | (record + 1 == count ? 0x02 : 0));
        sector.bytes[16] = static_cast<std::uint8_t>(record);
        sector.bytes[17] = static_cast<std::uint8_t>(length & 0xFF);
        sector.bytes[18] = static_cast<std::uint8_t>(length >> 8);
        SetName(sector, 19, file.name);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), length,
                    sector.bytes.begin() + 30);
        records.push_back(sector);
    }
    return records;
}

// The files, the loader first as "run", then the rest in the order of the tape.
std::vector<TPlannedFile> PlanFiles(const std::vector<TTapeRow>& rows) {
    std::vector<TPlannedFile> files;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (Carried(rows[i]))
            files.push_back({rows[i].name, rows[i].name, i, rows[i].header, rows[i].data});
    }
    if (files.empty()) throw TransferError("The tape holds no file a cartridge could carry");
    std::set<std::string> taken;
    const auto loader = std::find_if(files.begin(), files.end(),
                                     [](const TPlannedFile& f) { return f.header.Type() == 0; });
    if (loader != files.end()) {
        loader->name = kRunName;
        taken.insert(kRunName);
    }
    for (TPlannedFile& file : files) {
        if (loader != files.end() && &file == &*loader) continue;
        file.name = UniqueName(file.name, taken);
        taken.insert(file.name);
    }
    return files;
}

}  // namespace

TTapeCartridge CartridgeFromTape(const TTapeImage& tape, const std::string& cartridgeName) {
    const std::vector<TTapeRow> rows = TapeRows(tape);
    std::vector<TPlannedFile> files = PlanFiles(rows);
    TTapeCartridge result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        TPlannedFile& file = files[i];
        const TTapeRow& row = rows[file.row];
        result.notes.push_back(row.kind + " " + Quoted(file.tapeName) + " saved as " +
                               Quoted(file.name));
        if (file.header.Type() != 0) continue;
        TLoaderRewrite rewrite = RewriteLoader(file.header, file.data, CodeFollows(rows, file.row),
                                               CartridgeSource(files, i));
        result.notes.insert(result.notes.end(), rewrite.log.begin(), rewrite.log.end());
        if (rewrite.loadsByItself) {
            throw TransferError("The program " + Quoted(row.name) +
                                " loads the rest of the tape with its own machine-code loader, "
                                "which reads the tape, not a cartridge");
        }
        file.header = rewrite.header;
        file.data = std::move(rewrite.data);
    }
    std::vector<TSector> used;
    for (const TPlannedFile& file : files) {
        for (TSector& record : Records(file, cartridgeName)) used.push_back(record);
    }
    if (used.size() > static_cast<std::size_t>(kTapeCartridgeSectors)) {
        throw TransferError("The tape's files need " + std::to_string(used.size()) +
                            " sectors; a cartridge holds about " +
                            std::to_string(kTapeCartridgeSectors));
    }
    // Along the tape the numbers count down; the files fill the last sectors, their records
    // in order, so a cartridge reads each file in one pass and a short one still holds them.
    const std::size_t firstUsed = kTapeCartridgeSectors - used.size();
    for (int number = kTapeCartridgeSectors; number >= 1; --number) {
        const std::size_t at = kTapeCartridgeSectors - static_cast<std::size_t>(number);
        TSector sector = at < firstUsed ? FreeSector(number, cartridgeName) : used[at - firstUsed];
        sector.bytes[1] = static_cast<std::uint8_t>(number);
        SealSector(sector);
        result.image.sectors.push_back(sector);
    }
    return result;
}
