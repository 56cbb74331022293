/*
 * Prints a cartridge as text in two ways. The first is a catalogue of its name, its free sectors
 * and one column-aligned line per file with name, kind and size. The second is a list of every
 * sector in the image by number, with a state worked out from its checksum result and whether it
 * is in use.
 */
#include "cartridge_listing.h"

#include <iomanip>

namespace {

// Built by appending: GCC 12 takes "literal" + std::string for an overlapping copy
// (-Wrestrict) at -O3.
std::string RecordText(const TSector& sector) {
    std::string text = "\"";
    text += sector.RecordName();
    text += "\" record ";
    text += std::to_string(sector.RecordNumber());
    return text;
}

// A failed header or descriptor checksum is reported on its own, with no record fields. A failed
// data checksum still names the record, unless the sector is free.
std::string State(const TSector& sector) {
    switch (sector.Check()) {
        case TSectorCheck::HeaderBad:
            return "header checksum fails";
        case TSectorCheck::DescriptorBad:
            return "record descriptor checksum fails";
        case TSectorCheck::DataBad:
            if (!sector.InUse()) return "free";
            return RecordText(sector) + ", data checksum fails";
        case TSectorCheck::Good:
            break;
    }
    if (!sector.InUse()) return "free";
    return RecordText(sector) + ", " + std::to_string(sector.RecordLength()) + " bytes";
}

}  // namespace

void PrintCartridgeCatalogue(const TCartridgeCatalogue& catalogue, std::ostream& out) {
    out << "Cartridge       : " << catalogue.name << '\n';
    out << "Free sectors    : " << catalogue.freeSectors << '\n';
    out << "Files           : " << catalogue.files.size() << '\n';
    for (const TCartridgeFile& file : catalogue.files) {
        // std::left stays set on the stream, so std::right is needed before the size, whereas setw
        // applies to only the next insertion.
        out << "  " << std::left << std::setw(12) << file.name << std::setw(17) << file.Kind()
            << std::right << std::setw(6) << file.data.size() << " bytes";
        if (!file.complete) out << " (incomplete)";
        out << '\n';
    }
}

void PrintSectorStates(const TCartridgeImage& image, std::ostream& out) {
    out << "Sectors         : " << image.sectors.size()
        << (image.writeProtected ? ", write-protected" : "") << '\n';
    for (const TSector& sector : image.sectors) {
        out << "  " << std::setw(3) << sector.Number() << "  " << State(sector) << '\n';
    }
}
