/*
 * Loads a tape frame by frame in the emulated Spectrum, logging its progress, and returns the
 * machine state reached together with its notes. It also refuses the emulation options when no
 * emulation is asked for. The machine is the one asked for or the one the tape calls for, and its
 * ROMs are looked up before loading starts.
 */
#include "tape_emulation.h"

#include <cstdio>

#include "errors.h"
#include "exit_codes.h"
#include "rom_search.h"
#include "tape_loading.h"

namespace {

// Formats seconds to one decimal place, e.g. 7.06 becomes "7.1".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace

TEmulatedLoad LoadTapeInSpectrum(const std::string& tapePath, const TCliOptions& options,
                                 TActivityLog& log) {
    std::optional<TMachineModel> asked;
    // --machine 128 asks for the 128K and any other value for the 48K; without the option the tape
    // decides.
    if (options.machine) {
        asked = *options.machine == 128 ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K;
    }
    TTapeLoadOptions load;
    TRomSet roms;
    try {
        load.machine = MachineForTape(tapePath, asked);
        roms = FindRoms(load.machine, options.roms, RomFolders());
    } catch (const TransferError& error) {
        // The hint to give ROMs with --rom is added only when none were given.
        ThrowUsage(std::string(error.what()) +
                   (options.roms.empty() ? "; or give them with --rom FILE" : ""));
    }
    load.roms = roms.pages;
    load.afterSeconds = options.afterSeconds;
    const bool is128 = load.machine == TMachineModel::Spectrum128K;
    log.LogMessage(
        std::string("Loading the tape in Dazov's ") + (is128 ? "128K" : "48K") + " Spectrum", true);
    if (!roms.note.empty()) log.LogMessage(roms.note, true);
    TTapeLoading loading(tapePath, load);
    std::size_t blocksLogged = 0;
    // Progress is checked after each frame and a block is logged when the started count rises, so
    // two blocks starting in one frame log only the later.
    while (!loading.Finished()) {
        loading.RunFrame();
        const TTapeLoadProgress progress = loading.Progress();
        if (progress.blocksStarted > blocksLogged) {
            blocksLogged = progress.blocksStarted;
            log.LogMessage("Playing block " + std::to_string(blocksLogged) + " of " +
                               std::to_string(progress.blocks) + " at " +
                               Seconds(progress.tapeSeconds) + " s of the tape",
                           false);
        }
    }
    // A tape the program never read is a failure rather than a usage error.
    if (loading.End() == TLoadEnd::NeverRead) {
        throw TCliFailure(kExitFailed,
                          "The emulated Spectrum never read the tape: it may need a key "
                          "pressed or another machine (--machine)");
    }
    const TTapeLoadProgress progress = loading.Progress();
    log.LogMessage("The tape was loaded; the machine's state was taken after " +
                       Seconds(progress.machineSeconds) + " emulated seconds",
                   true);
    // The notes are kept in the result as well as logged, so the caller can add them to its
    // summary.
    TEmulatedLoad result{loading.Snapshot(), loading.FrameTState(), loading.Notes()};
    for (const std::string& note : result.notes) log.LogMessage(note, true);
    return result;
}

void RefuseEmulationOptions(const TCliOptions& options, const std::string& why) {
    // Any one of the three options set is enough to refuse.
    if (options.machine || !options.roms.empty() || options.afterSeconds) {
        ThrowUsage("--machine, --rom and --after go with " + why);
    }
}
