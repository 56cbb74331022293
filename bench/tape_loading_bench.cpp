// How fast Dazov's Spectrum loads a tape: emulated seconds per wall second for a tape of
// about five minutes at the ROM's speed and for a turbo tape, with the loaders' waiting
// skipped and without. The real ROM's code runs on libz80ex; the ROMs are looked for as
// the tests look for them (DAZOV_ROMS, else ../shared/roms).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "loader_tapes.h"
#include "rom_search.h"
#include "spectrum_roms.h"
#include "tape_loading.h"
#include "temp_dir.h"

namespace {

std::string Processor() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "an unknown processor";
}

void Measure(const char* name, const std::string& tape, const std::string& roms, bool accelerate) {
    TTapeLoadOptions options;
    options.roms = FindRoms(options.machine, {}, {roms}).pages;
    options.accelerate = accelerate;
    TTapeLoading loading(tape, options);
    const auto start = std::chrono::steady_clock::now();
    while (!loading.Finished()) loading.RunFrame();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TTapeLoadProgress progress = loading.Progress();
    std::printf("%-22s %-16s tape %6.1f s, machine %6.1f s in %6.2f s of wall time: %6.1fx\n", name,
                accelerate ? "loops skipped" : "every T-state", progress.tapeSeconds,
                progress.machineSeconds, wall, progress.machineSeconds / wall);
}

}  // namespace

int main() {
    std::string missing;
    const std::string roms = RomFolder({"48.rom"}, missing);
    if (roms.empty()) {
        std::printf("skipped: %s\n", missing.c_str());
        return 0;
    }
    TTempDir work;
    TLoaderTapeBuilder standard;
    TLoaderTapeBuilder turbo;
    for (unsigned part = 0; part < 5; ++part) {
        standard.RomLoad(0xFF, 0x9000, SampleData(10000, part + 1));
        turbo.TurboLoad(0x42, 0x9000, SampleData(10000, part + 1));
    }
    const TLoaderTape standardTape = WriteLoaderTape(work.Path("standard.tzx"), standard);
    const TLoaderTape turboTape = WriteLoaderTape(work.Path("turbo.tzx"), turbo);
    std::printf("48K Spectrum with the real ROM, one core of %s (%u threads on the machine)\n",
                Processor().c_str(), std::thread::hardware_concurrency());
    for (const bool accelerate : {true, false}) {
        Measure("standard-speed tape", standardTape.path, roms, accelerate);
        Measure("turbo tape", turboTape.path, roms, accelerate);
    }
}
