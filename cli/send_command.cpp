/*
 * Runs the send command in three stages: it checks that the options fit the kind of file, plans
 * from the file alone everything that can go wrong, and only then opens the port and sends. A
 * machine snapshot or an emulated tape goes as a snapshot load. A BASIC text's program and a
 * tape's chosen blocks go as blocks. Any other file goes as a single file. Problems with the file
 * or the options are usage errors raised before the port opens; once sending has begun, a
 * PortError passes through untouched and any other error becomes kExitFailed.
 */
#include "send_command.h"

#include <filesystem>

#include "basic_program_block.h"
#include "block_header_check.h"
#include "block_send.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "interrupt_watch.h"
#include "locale_clock.h"
#include "port_transfer.h"
#include "send.h"
#include "snapshot_file.h"
#include "snapshot_load_send.h"
#include "snapshot_send.h"
#include "source_file.h"
#include "tape_choice.h"
#include "tape_emulation.h"

namespace {

// A file that cannot be read, or that LOAD *"b" cannot load and --raw does not allow.
void CheckSendable(const std::string& path, bool raw) {
    // An empty fault means the header is one LOAD *"b" can load.
    std::string fault;
    try {
        // Opening and closing the file proves it can be read before its header is judged.
        TSourceFile file(path);
        file.Close();
        fault = BlockHeaderFault(path);
    } catch (const TransferError& error) {
        // A TransferError from reading the file becomes a usage error.
        ThrowUsage(error.what());
    }
    // A header fault stops the send unless --raw lets the file through anyway.
    if (!fault.empty() && !raw) {
        ThrowUsage(NoBlockHeaderText(std::filesystem::path(path).filename().string(), fault) +
                   "; --raw sends it anyway");
    }
}

// A machine snapshot is read and its load planned before the port is touched.
TSnapshotLoad PlanMachineSnapshot(const std::string& path, std::vector<std::string>& summary,
                                  int baud, bool fast) {
    // A TransferError from reading or planning the snapshot is a usage error.
    try {
        const TMachineSnapshot snapshot = ReadMachineSnapshot(path);
        TSnapshotLoad load = PlanSnapshotLoad(snapshot, fast);
        summary = SnapshotSummary(snapshot, load, baud);
        // The summary ends with the command to type on the Spectrum, which depends on the baud.
        summary.push_back("On the Spectrum type " + SnapshotLoadCommand(baud) + ".");
        return load;
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    }
}

// A tape's blocks that the line cannot carry, unless the user chose which to send.
void RefuseBlocksThatCannotGo(const std::vector<TTapeRow>& rows) {
    std::string left;
    for (const TTapeRow& row : rows) {
        // Blocks ticked by default pass, and so do empty ones; each other block is listed by
        // number and kind, e.g. "3 (code), 5 (data)".
        if (row.tickedByDefault || row.length == 0) continue;
        left += (left.empty() ? "" : ", ") + std::to_string(row.number) + " (" + row.kind + ")";
    }
    // With nothing left over, the default choice can go as it is.
    if (left.empty()) return;
    ThrowUsage("This tape has blocks that LOAD *\"b\" cannot load: " + left +
               ". --emulate loads the tape in Dazov's Spectrum and sends the machine it "
               "reaches; --blocks sends chosen blocks only.");
}

// The tape loaded in Dazov's Spectrum and the machine reached planned as a snapshot load,
// before the port is touched.
TSnapshotLoad PlanEmulatedTape(const TCliOptions& options, TConsoleView& view,
                               std::vector<std::string>& summary) {
    // The emulation logs to its own activity log on the same view, since no port log exists yet.
    TLocaleClock clock;
    TActivityLog log(view, clock);
    // LoadTapeInSpectrum raises its own usage errors and failures, so only the planning below is
    // wrapped.
    const TEmulatedLoad loaded = LoadTapeInSpectrum(options.files[0], options, log);
    try {
        TSnapshotLoad load = PlanSnapshotLoad(loaded.snapshot, options.fast);
        // The emulator's notes come first in the summary, then the snapshot's own lines, then the
        // command to type.
        summary = loaded.notes;
        for (const std::string& line : SnapshotSummary(loaded.snapshot, load, options.baud)) {
            summary.push_back(line);
        }
        summary.push_back("On the Spectrum type " + SnapshotLoadCommand(options.baud) + ".");
        return load;
    } catch (const TransferError& error) {
        // A tape the emulator loaded but whose machine cannot be planned is a failure, not a usage
        // error as a bad snapshot file is.
        throw TCliFailure(kExitFailed, error.what());
    }
}

// A BASIC text is made into its program before the port is touched.
TOutgoingBlock PlanBasicText(const TCliOptions& options) {
    const std::string& path = options.files[0];
    try {
        return ProgramBlock(ReadBasicTextFile(path), options.autostart);
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    }
}

}  // namespace

int RunSend(const TCliOptions& options, TConsoleView& view, TInterruptWatch& interrupts) {
    const std::string& path = options.files[0];
    // A cartridge image is refused before any other check.
    if (IsCartridgeImagePath(path)) {
        ThrowUsage(
            "a cartridge image cannot be sent; make a tape of its files first: "
            "dazov-cli convert " +
            path + " OUT.tzx");
    }
    // These three kinds decide every later check; a path that is none of them is sent as a plain
    // file.
    const bool tape = IsTapeImagePath(path);
    const bool machineSnapshot = IsMachineSnapshotPath(path);
    const bool basicText = IsBasicTextPath(path);
    // Each check from here refuses an option that the chosen path would otherwise ignore.
    if (!basicText && (options.autostart || !options.name.empty())) {
        ThrowUsage("--autostart and --name go with a BASIC text (.bas)");
    }
    if (basicText && (options.autoload || options.raw)) {
        ThrowUsage("--autoload and --raw do not go with a BASIC text");
    }
    if (!tape && (options.blocks || options.keepLoader || !options.starts.empty())) {
        ThrowUsage("--blocks, --start and --keep-loader go with a tape image");
    }
    if (machineSnapshot && (options.autoload || options.raw)) {
        ThrowUsage("--autoload and --raw do not go with a snapshot");
    }
    // --emulate counts only for a tape; for any other file the next line refuses it.
    const bool emulated = tape && options.emulate;
    if (options.emulate && !tape) ThrowUsage("--emulate goes with a tape image");
    // Without --emulate, the options --machine, --rom and --after are refused.
    if (!options.emulate) RefuseEmulationOptions(options, "--emulate");
    if (emulated && (options.blocks || options.keepLoader || !options.starts.empty() ||
                     options.autoload || options.raw)) {
        ThrowUsage(
            "--emulate sends the machine the tape reaches: no --blocks, --start, "
            "--keep-loader, --autoload or --raw");
    }
    // --fast changes only a snapshot load, so it needs a snapshot or an emulated tape.
    if (!machineSnapshot && !emulated && options.fast) {
        ThrowUsage("--fast goes with a machine snapshot or --emulate");
    }
    std::vector<std::string> summary;
    // Only a snapshot or an emulated tape needs a load plan; the other kinds keep an empty one
    // that no send reads.
    const TSnapshotLoad load = machineSnapshot
                                   ? PlanMachineSnapshot(path, summary, options.baud, options.fast)
                               : emulated ? PlanEmulatedTape(options, view, summary)
                                          : TSnapshotLoad{};
    // program holds exactly one block for a BASIC text and none otherwise, so program[0] below is
    // read only on the BASIC path.
    const std::vector<TOutgoingBlock> program =
        basicText ? std::vector<TOutgoingBlock>{PlanBasicText(options)}
                  : std::vector<TOutgoingBlock>{};
    // Plain files are checked here; tapes, snapshots and BASIC texts were checked by their own
    // readers.
    if (!tape && !machineSnapshot && !basicText) CheckSendable(path, options.raw);
    // A tape is read, and the blocks chosen and planned, before the port is touched.
    TTapeSendPlan plan;
    if (tape && !emulated) {
        const TTapeListing listing = ReadTapeListing(path);
        // With --blocks the user's choice stands; without it, blocks the line cannot carry stop
        // the send.
        if (!options.blocks) RefuseBlocksThatCannotGo(listing.rows);
        plan = PlanChosenRows(listing.rows, options.blocks, options.starts, options.keepLoader);
    }
    // The port opens only after every check that could refuse the send; a failed open throws from
    // here, outside the try below.
    TPortTransfer port(options, view);
    TSendOutcome outcome;
    try {
        // Ctrl-C or SIGTERM ends the send cleanly, between bytes or while one waits.
        TCancelToken& control = interrupts.Token();
        if (machineSnapshot || emulated) {
            outcome = SendSnapshotLoad(port.context, port.settings, path, summary, load, control);
        } else if (basicText) {
            // With no --name given, the program's name comes from the path.
            const std::string name = options.name.empty() ? ProgramNameFor(path) : options.name;
            const std::vector<std::string> notes = {
                "The program " + name + ", " + std::to_string(program[0].data.size()) + " bytes"};
            outcome = SendBlocks(port.context, port.settings, path, notes, program, control);
        } else if (tape) {
            outcome =
                SendBlocks(port.context, port.settings, path, plan.notes, plan.blocks, control);
        } else {
            outcome = SendFile(port.context, port.settings, path, options.autoload, control);
        }
    } catch (const PortError&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    // Any other end shows the end message and any reason; a stopped send, e.g. one cut by Ctrl-C,
    // returns kExitInterrupted, and the rest return kExitFailed.
    if (outcome.end == TSendEnd::Completed) return kExitDone;
    view.ShowErrorWhenQuiet(SendEndMessage(outcome));
    if (!outcome.reason.empty()) view.ShowErrorWhenQuiet(outcome.reason);
    return outcome.end == TSendEnd::Stopped ? kExitInterrupted : kExitFailed;
}
