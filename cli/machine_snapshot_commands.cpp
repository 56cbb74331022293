/*
 * Serves info and convert for machine snapshots (.z80, .sna, .szx). Both read the file through
 * Read, which turns a TransferError from the reader into a usage failure. Info prints the machine,
 * its registers, the border and, for a 128K machine, the paging port, then any notes that a load
 * plan adds. Convert checks OUTPUT and the options before reading anything, then writes the
 * displayed screen as PNG or as raw .scr bytes.
 */
#include "machine_snapshot_commands.h"

#include "activity_log.h"
#include "address_text.h"
#include "errors.h"
#include "exit_codes.h"
#include "file_name.h"
#include "locale_clock.h"
#include "machine_snapshot.h"
#include "output_file.h"
#include "replacement_file.h"
#include "screen_image.h"
#include "snapshot_load.h"
#include "snapshot_send.h"

namespace {

// A snapshot the reader rejects is an unreadable input, so it ends with kExitUsage rather than
// kExitFailed. ThrowUsage never returns, so no return statement follows it.
TMachineSnapshot Read(const std::string& path) {
    try {
        return ReadMachineSnapshot(path);
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    }
}

// Formats an address as its decimal value followed by Hex's text in parentheses.
std::string Address(unsigned value) {
    return std::to_string(value) + " (" + Hex(value) + ")";
}

}  // namespace

int RunMachineSnapshotInfo(const TCliOptions& options, std::ostream& out) {
    const std::string& path = options.files[0];
    if (options.list) ThrowUsage("--list takes a program snapshot, not " + path);
    const TMachineSnapshot snapshot = Read(path);
    const TZ80Registers& r = snapshot.registers;
    out << "Machine         : " << MachineName(snapshot) << '\n';
    out << "PC              : " << Address(r.pc) << '\n';
    out << "SP              : " << Address(r.sp) << '\n';
    // Widened to int so that the stream prints a number, not a character.
    out << "Interrupt mode  : " << int{r.interruptMode} << '\n';
    out << "Interrupts      : " << (r.iff1 ? "enabled" : "disabled") << '\n';
    out << "Border          : " << int{snapshot.Border()} << '\n';
    if (snapshot.Is128K()) out << "Port 0x7FFD     : " << int{snapshot.pagingPort} << '\n';
    for (const std::string& warning : snapshot.warnings) {
        out << "Cannot be kept  : " << warning << '\n';
    }
    try {
        // A plan that cannot be made is reported as "Cannot be sent" instead of failing, and info
        // still returns kExitDone.
        const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
        // The load's notes repeat the snapshot's warnings first.
        for (std::size_t i = snapshot.warnings.size(); i < load.notes.size(); ++i) {
            out << "Cannot be kept  : " << load.notes[i] << '\n';
        }
    } catch (const TransferError& error) {
        out << "Cannot be sent  : " << error.what() << '\n';
    }
    return kExitDone;
}

int RunMachineSnapshotConvert(const TCliOptions& options, TConsoleView& view) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    // Checked before the snapshot is read, so a bad OUTPUT is refused without touching INPUT.
    CheckOutputPath(output, options.force, input);
    const std::string extension = UpperExtension(output);
    if (extension != ".PNG" && extension != ".SCR") {
        ThrowUsage("A snapshot converts to its screen: OUTPUT's extension is .png or .scr, not '" +
                   output + "'");
    }
    if (options.block || options.start || !options.name.empty() || options.append) {
        ThrowUsage("--block, --start, --name and --append do not go with a snapshot");
    }
    // A .scr OUTPUT takes neither a border nor a scale. Only an unset border and the default scale
    // of 1 pass.
    if (extension != ".PNG" && (options.borderColour || options.scale != 1)) {
        ThrowUsage("--border and --scale go with a .png OUTPUT");
    }
    const TMachineSnapshot snapshot = Read(input);
    const std::vector<std::uint8_t> screen = snapshot.DisplayedScreen();
    TLocaleClock clock;
    TActivityLog log(view, clock);
    try {
        if (extension == ".PNG") {
            log.LogMessage("Drawing the screen as PNG", true);
            TRenderOptions render;
            render.borderColour = options.borderColour;
            SaveScreenPng(output, screen, render, options.scale);
        } else {
            log.LogMessage("Writing the screen", true);
            // The screen is written to OUTPUT.$$$ and replaces OUTPUT only at Commit.
            TReplacementFile file(output + ".$$$", output);
            file.Write(screen.data(), screen.size());
            file.Commit();
        }
    } catch (const std::exception& error) {
        // A failure while writing is a failed conversion, not a usage error.
        throw TCliFailure(kExitFailed, error.what());
    }
    log.LogMessage("Conversion completed", true);
    return kExitDone;
}
