// Prints what reading the largest tape images the reader takes costs: the time and the
// peak memory, each case in a process of its own. The files are built to the limits: the
// largest file, and the most blocks of the kinds libspectrum keeps most for.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "errors.h"
#include "tape_reader.h"
#include "temp_dir.h"

namespace {

constexpr std::size_t kLargestTape = 16 * 1024 * 1024;
constexpr std::size_t kMostParts = 65536;

void PutWord(Bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

Bytes TzxHeader() {
    Bytes out = TextBytes("ZXTape!");
    out.insert(out.end(), {26, 1, 20});
    return out;
}

// TAP blocks of the longest length, up to the largest file.
Bytes LongTapBlocks() {
    Bytes out;
    while (out.size() + 2 + 65535 <= kLargestTape) {
        PutWord(out, 65535);
        out.insert(out.end(), 65535, 0x55);
    }
    return out;
}

// Standard speed TZX blocks of the longest length, up to the largest file.
Bytes LongTzxBlocks() {
    Bytes out = TzxHeader();
    while (out.size() + 5 + 65535 <= kLargestTape) {
        out.push_back(0x10);
        PutWord(out, 1000);
        PutWord(out, 65535);
        out.insert(out.end(), 65535, 0x55);
    }
    return out;
}

// Generalised data blocks whose two tables are each 256 symbols of no pulses: the most
// libspectrum allocates for a byte of the file.
Bytes SymbolTableTzxBlocks() {
    Bytes body;
    PutWord(body, 0);                             // pause
    body.insert(body.end(), {1, 0, 0, 0, 0, 0});  // one pilot symbol, no pulses, 256 of them
    body.insert(body.end(), {1, 0, 0, 0, 0, 0});  // one data symbol, the same
    body.insert(body.end(), 256, 0);              // the pilot table
    body.insert(body.end(), {0, 1, 0});           // the pilot stream: symbol 0 once
    body.insert(body.end(), 256, 0);              // the data table
    body.push_back(0);                            // the data stream: one 8-bit symbol
    Bytes out = TzxHeader();
    for (std::size_t i = 0; i < kMostParts / 513; ++i) {
        out.push_back(0x19);
        PutWord(out, body.size());
        PutWord(out, 0);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// Pure tones: short blocks, every one of them listed.
Bytes ToneTzxBlocks() {
    Bytes out = TzxHeader();
    for (std::size_t i = 0; i < kMostParts; ++i) out.insert(out.end(), {0x12, 0x78, 0x08, 1, 0});
    return out;
}

// One pulse block of single pulses, up to the largest file.
Bytes PzxPulses() {
    Bytes out = TextBytes("PZXT");
    out.insert(out.end(), {2, 0, 0, 0, 1, 0});
    const std::size_t pulses = (kLargestTape - out.size() - 8) / 2;
    Bytes block = TextBytes("PULS");
    const std::size_t length = pulses * 2;
    for (int shift = 0; shift < 32; shift += 8) {
        block.push_back(static_cast<std::uint8_t>((length >> shift) & 0xFF));
    }
    out.insert(out.end(), block.begin(), block.end());
    for (std::size_t i = 0; i < pulses; ++i) PutWord(out, 1000 + i % 2);
    return out;
}

void Measure(const char* what, const char* name, const std::function<Bytes()>& build) {
    TTempDir dir;
    const std::string path = dir.Path(name);
    const Bytes image = build();
    WriteBytes(path, image);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const auto start = std::chrono::steady_clock::now();
        std::string outcome;
        try {
            outcome = std::to_string(ReadTapeImage(path).blocks.size()) + " blocks listed";
        } catch (const TransferError& error) {
            outcome = error.what();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("  %-44s %9zu bytes %7.2f s %7.1f MB peak  %s\n", what, image.size(), seconds,
                    usage.ru_maxrss / 1024.0, outcome.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

int main() {
    std::printf("Reading tape images at the limits (%zu bytes, %zu parts):\n", kLargestTape,
                kMostParts);
    Measure("TAP of the longest blocks", "long.tap", LongTapBlocks);
    Measure("TZX of the longest blocks", "long.tzx", LongTzxBlocks);
    Measure("TZX of blocks with the largest tables", "tables.tzx", SymbolTableTzxBlocks);
    Measure("TZX of pure tones", "tones.tzx", ToneTzxBlocks);
    Measure("PZX of one block of pulses", "pulses.pzx", PzxPulses);
    return 0;
}
