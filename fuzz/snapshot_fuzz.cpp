// Harness: the machine snapshot reader on any file, and the loader's packing on any bytes.
// The reader either refuses with a message naming the file or gives a machine the loader
// can restore; packed bytes unpack, as the Spectrum-side loader unpacks them, to the input.
#include <array>

#include "errors.h"
#include "fuzz_check.h"
#include "machine_snapshot.h"
#include "snapshot_packing.h"

namespace {

constexpr std::array<const char*, 3> kNames = {"x.z80", "x.sna", "x.szx"};

void CheckReader(const Bytes& file, const char* name) {
    TTempDir dir;
    const std::string path = dir.Path(name);
    WriteBytes(path, file);
    TMachineSnapshot snapshot;
    try {
        snapshot = ReadMachineSnapshot(path);
    } catch (const TransferError& error) {
        Require(std::string(error.what()).rfind("Cannot load snapshot \"", 0) == 0,
                "a refused snapshot says why");
        return;
    }
    Require(snapshot.registers.interruptMode <= 2, "the interrupt mode is one a Z80 has");
}

// The token format as the Z80 code reads it.
Bytes Unpack(const Bytes& packed) {
    Bytes out;
    std::size_t at = 0;
    while (true) {
        Require(at < packed.size(), "the packed bytes end with 0xFF");
        const std::uint8_t token = packed[at++];
        if (token == 0xFF) break;
        if (token < 0x80) {
            Require(at + token + 1 <= packed.size(), "a literal run lies within the packing");
            out.insert(out.end(), packed.begin() + static_cast<long>(at),
                       packed.begin() + static_cast<long>(at + token + 1));
            at += token + 1u;
            continue;
        }
        Require(at + 2 <= packed.size(), "a copy's distance lies within the packing");
        const std::size_t distance = packed[at] + 256u * packed[at + 1];
        at += 2;
        Require(distance >= 1 && distance <= out.size(), "a copy reaches back into the block");
        for (std::size_t n = 0; n < token - 0x7Du; ++n) out.push_back(out[out.size() - distance]);
    }
    Require(at == packed.size(), "nothing follows the end of the packing");
    return out;
}

}  // namespace

// The first byte: bits 0-1 choose the snapshot format (3: the packing instead).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t mode = input.TakeByte() & 3;
    const Bytes rest = input.TakeRest();
    if (mode < kNames.size()) {
        CheckReader(rest, kNames[mode]);
    } else {
        Require(Unpack(PackBlock(rest)) == rest, "the packing unpacks to its input");
    }
    return 0;
}
