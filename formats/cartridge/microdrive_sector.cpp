/*
 * Decodes a sector's fixed layout and keeps its three checksums. Check tests them in the order
 * header, descriptor, data and reports the first that fails; SealSector writes the same sums over
 * the same ranges, so a sealed sector checks Good.
 */
#include "microdrive_sector.h"

namespace {

// Where the checksummed parts of a sector lie, and where each checksum follows.
constexpr std::size_t kHeaderChecksum = 14;
// The header sum covers bytes 0 to 13, the descriptor sum bytes 15 to 28, the data sum the 512
// bytes from 30 to 541.
constexpr std::size_t kDescriptorStart = 15;
constexpr std::size_t kDescriptorChecksum = 29;
constexpr std::size_t kDataStart = 30;
constexpr std::size_t kDataChecksum = 542;
constexpr std::size_t kCartridgeNameStart = 4;
constexpr std::size_t kRecordNameStart = 19;

std::string Text(const std::uint8_t* bytes) {
    std::string text;
    for (std::size_t i = 0; i < kCartridgeNameSize; ++i) {
        text += bytes[i] >= 32 && bytes[i] < 127 ? static_cast<char>(bytes[i]) : '?';
    }
    // A name of all spaces gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

std::uint8_t MicrodriveChecksum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    // Bytes 200 and 100 give 300 % 255 = 45; a sum of exactly 255 gives 0.
    return static_cast<std::uint8_t>(sum % 255);
}

TSectorCheck TSector::Check() const {
    const std::uint8_t* b = bytes.data();
    if (MicrodriveChecksum(b, kHeaderChecksum) != b[kHeaderChecksum]) {
        return TSectorCheck::HeaderBad;
    }
    if (MicrodriveChecksum(b + kDescriptorStart, kDescriptorChecksum - kDescriptorStart) !=
        b[kDescriptorChecksum]) {
        return TSectorCheck::DescriptorBad;
    }
    if (MicrodriveChecksum(b + kDataStart, kRecordDataSize) != b[kDataChecksum]) {
        return TSectorCheck::DataBad;
    }
    return TSectorCheck::Good;
}

std::string TSector::CartridgeName() const {
    return Text(bytes.data() + kCartridgeNameStart);
}

std::string TSector::RecordName() const {
    return Text(bytes.data() + kRecordNameStart);
}

bool TSector::InUse() const {
    // Byte 18 is the high byte of RecordLength: a length of 512 puts 2 there, setting bit 1 and
    // marking a full record.
    if (((RecordFlag() | bytes[18]) & 0x02) == 0) return false;
    return !LastRecord() || bytes[kRecordNameStart] != 0;
}

bool TSector::Settled() const {
    const TSectorCheck check = Check();
    return check == TSectorCheck::Good || (check == TSectorCheck::DataBad && !InUse());
}

void SealSector(TSector& sector) {
    std::uint8_t* b = sector.bytes.data();
    b[kHeaderChecksum] = MicrodriveChecksum(b, kHeaderChecksum);
    b[kDescriptorChecksum] =
        MicrodriveChecksum(b + kDescriptorStart, kDescriptorChecksum - kDescriptorStart);
    b[kDataChecksum] = MicrodriveChecksum(b + kDataStart, kRecordDataSize);
}
