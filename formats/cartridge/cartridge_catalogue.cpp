/*
 * Rebuilds a Microdrive cartridge's catalogue from its sectors. ReadCatalogue sorts the usable
 * in-use sectors into one record map per file name, keeping one sector per record number. Assemble
 * then joins each map in record order, splits off a saved file's 9-byte header and judges whether
 * the file is complete. The cartridge name comes from the first sector whose header checksum
 * holds.
 */
#include "cartridge_catalogue.h"

#include <algorithm>
#include <map>

namespace {

struct TRecords {
    std::map<int, const TSector*> byNumber;
    // Stays -1 until a sector marked as the last record is seen.
    int last = -1;
};

// The file's records joined, or as much of them as was found, in record order.
TCartridgeFile Assemble(const std::string& name, const TRecords& records) {
    TCartridgeFile file;
    file.name = name;
    file.records = records.byNumber.size();
    // The first record decides whether the file was saved; every map reaching here holds at least
    // one sector.
    file.saved = records.byNumber.begin()->second->Saved();
    // With last = 2, records 0, 1 and 2 must all be present, so a gap leaves the file incomplete.
    bool whole = records.last >= 0 && records.byNumber.size() == std::size_t(records.last) + 1;
    std::vector<std::uint8_t> bytes;
    for (const auto& [number, sector] : records.byNumber) {
        // A record length above kRecordDataSize is cut to it.
        const int length = std::min<int>(sector->RecordLength(), kRecordDataSize);
        bytes.insert(bytes.end(), sector->Data(), sector->Data() + length);
        whole = whole && sector->Check() == TSectorCheck::Good;
    }
    if (file.saved && bytes.size() >= TBlockHeader::kSize) {
        std::copy_n(bytes.begin(), TBlockHeader::kSize, file.header.bytes.begin());
        bytes.erase(bytes.begin(), bytes.begin() + TBlockHeader::kSize);
        // The data after the header must also match the length the header announces.
        whole = whole && bytes.size() == file.header.Length();
    } else if (file.saved) {
        whole = false;
    }
    file.data = std::move(bytes);
    file.complete = whole;
    return file;
}

}  // namespace

std::string TCartridgeFile::Kind() const {
    if (!saved) return "print file";
    if (header.IsScreen()) return "screen";
    return BlockTypeName(header.Type());
}

TCartridgeCatalogue ReadCatalogue(const std::vector<TSector>& sectors) {
    TCartridgeCatalogue catalogue;
    std::map<std::string, TRecords> files;
    for (const TSector& sector : sectors) {
        const TSectorCheck check = sector.Check();
        // A bad header checksum leaves the sector out entirely, even for the cartridge name.
        if (check == TSectorCheck::HeaderBad) continue;
        if (catalogue.name.empty()) catalogue.name = sector.CartridgeName();
        // A bad descriptor still gives the name, but not the record.
        if (check == TSectorCheck::DescriptorBad) continue;
        if (!sector.InUse()) {
            ++catalogue.freeSectors;
            continue;
        }
        TRecords& records = files[sector.RecordName()];
        const TSector*& kept = records.byNumber[sector.RecordNumber()];
        // Two sectors claiming one record: the one whose data holds is the file's.
        if (!kept || (kept->Check() != TSectorCheck::Good && check == TSectorCheck::Good)) {
            kept = &sector;
        }
        // When several sectors claim to be last, the last one met sets the count.
        if (sector.LastRecord()) records.last = sector.RecordNumber();
    }
    for (const auto& [name, records] : files) catalogue.files.push_back(Assemble(name, records));
    return catalogue;
}
