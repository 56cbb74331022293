/*
 * Carries out the convert command: RunConvert looks at INPUT's kind and OUTPUT's extension and
 * hands the work to one conversion. BASIC text, a tape bound for a machine snapshot, a machine
 * snapshot, a tape bound for a cartridge image and a cartridge image each have their own path. The
 * rest go through OutputKinds(), keyed by OUTPUT's upper-cased extension. That table gives the
 * block each output accepts, the function that writes it and the first log line. Each path refuses
 * options that do not suit it through ThrowUsage. A TCliFailure passes through unchanged, while
 * any other exception becomes a TCliFailure with kExitFailed.
 */
#include "convert_command.h"

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "activity_log.h"
#include "basic_program_block.h"
#include "basic_text.h"
#include "cartridge_catalogue.h"
#include "cartridge_from_tape.h"
#include "cartridge_image.h"
#include "cartridge_tape.h"
#include "convert_input.h"
#include "errors.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "file_name.h"
#include "headerless_file.h"
#include "locale_clock.h"
#include "machine_snapshot_commands.h"
#include "machine_snapshot_writer.h"
#include "output_file.h"
#include "replacement_file.h"
#include "screen_file.h"
#include "screen_image.h"
#include "tape_blocks.h"
#include "tape_choice.h"
#include "tape_emulation.h"
#include "tape_image.h"
#include "tape_reader.h"

namespace {

using TConversion = std::function<void(const TConversionPaths&, const TCliOptions&)>;

// A conversion that takes no option of the command line.
template <void (*Convert)(const TConversionPaths&)>
void WithoutOptions(const TConversionPaths& paths, const TCliOptions&) {
    // Lets a writer that needs no options sit in the same table as those that do, as one
    // TConversion.
    Convert(paths);
}

template <TSaveFormat Format>
void WriteTape(const TConversionPaths& paths, const TCliOptions& options) {
    // The format is fixed at compile time, so the .TAP and .TZX entries share this writer. The
    // tape name comes from --name and may be empty.
    WriteTapeImage(paths, Format, options.name);
}

// The screen drawn with the border and scale asked for, flashing cells in their first phase.
void WritePicture(const TConversionPaths& paths, const TCliOptions& options) {
    // The screen bytes come from the block's snapshot file. The PNG is drawn at --scale, with a
    // border only when --border was given.
    const std::vector<std::uint8_t> screen = ReadScreenBlock(paths.snapshot);
    TRenderOptions render;
    render.borderColour = options.borderColour;
    SaveScreenPng(paths.target, screen, render, options.scale);
}

// The block as a snapshot file: its header and data, as a receive into a .snp keeps them.
void WriteSnapshot(const TConversionPaths& paths, const TCliOptions&) {
    TSourceFile source(paths.snapshot);
    TReplacementFile snapshot(paths.temporary, paths.target);
    std::uint8_t buffer[4096];
    // Copies in 4096-byte chunks until ReadUpTo returns 0. The target is replaced only at Commit,
    // by way of the temporary path.
    for (std::size_t got; (got = source.ReadUpTo(buffer, sizeof buffer)) > 0;) {
        snapshot.Write(buffer, got);
    }
    source.Close();
    snapshot.Commit();
}

// The output for each extension, the block it needs (none: any block) and its log line.
struct TOutputKind {
    // fits tests the block's header; needs names the block the output wants, for the refusal
    // message; title is the first log line.
    std::function<bool(const TBlockHeader&)> fits;
    std::string needs;
    TConversion convert;
    std::string title;
};

const std::map<std::string, TOutputKind>& OutputKinds() {
    static const auto anyBlock = [](const TBlockHeader&) { return true; };
    // Only blocks whose Type() is 0 fit a .BAS; only a screen block fits .SCR and .PNG; every
    // other extension takes any block.
    static const auto program = [](const TBlockHeader& h) { return h.Type() == 0; };
    static const auto screen = [](const TBlockHeader& h) { return h.IsScreen(); };
    static const std::map<std::string, TOutputKind> kinds = {
        {".TAP", {anyBlock, "", WriteTape<TSaveFormat::Tap>, "Converting to Tape Format"}},
        {".TZX", {anyBlock, "", WriteTape<TSaveFormat::Tzx>, "Converting to Tape Format"}},
        {".SNP", {anyBlock, "", WriteSnapshot, "Converting to Snapshot"}},
        {".DAZOV", {anyBlock, "", WriteSnapshot, "Converting to Snapshot"}},
        {".HLS", {anyBlock, "", WithoutOptions<WriteHeaderless>, "Converting to Headerless"}},
        {".BAS",
         {program, "a program", WithoutOptions<WriteBasicText>, "Converting BASIC into text file"}},
        {".SCR", {screen, "a screen", WithoutOptions<WriteScreenFile>, "Converting to SCR"}},
        {".PNG", {screen, "a screen", WritePicture, "Drawing the screen as PNG"}},
    };
    return kinds;
}

bool IsTapeOutput(const std::string& extension) {
    return extension == ".TAP" || extension == ".TZX";
}

// The output's checks that need no look at the input.
void CheckOptions(const TCliOptions& options, const std::string& extension) {
    const std::string& output = options.files[1];
    // The checks run in order: PNG options, then tape options, then a known extension. So an
    // unknown extension given with --border reports the border message first.
    if (extension != ".PNG" && (options.borderColour || options.scale != 1)) {
        ThrowUsage("--border and --scale go with a .png OUTPUT");
    }
    if (!IsTapeOutput(extension) && (options.append || !options.name.empty())) {
        ThrowUsage("--append and --name go with a .tap or .tzx OUTPUT");
    }
    if (OutputKinds().count(extension) == 0) {
        ThrowUsage(
            "OUTPUT's extension chooses the output: .tap, .tzx, .snp, .hls, .bas, .scr or .png "
            "(.mdr for a tape image), not '" +
            output + "'");
    }
}

// With --append an existing OUTPUT must be a tape image to add to; without, it is replaced
// only with --force. Either way INPUT itself is never written.
bool AddsToExistingTape(const TCliOptions& options) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    std::error_code error;
    // symlink_status sees a link itself, so even a dangling link counts as existing. With the
    // error_code, a path that cannot be read counts as absent instead of throwing.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(output, error));
    if (!options.append || !exists) {
        // Without --append, or with no file there, the ordinary output check decides whether
        // OUTPUT may be written.
        CheckOutputPath(output, options.force, input);
        return false;
    }
    // Appending to INPUT itself is refused, so the file being read is never written.
    if (std::filesystem::equivalent(output, input, error)) {
        ThrowUsage(output + " is the input file; choose another name for the output");
    }
    // Run only for its refusal; the listing it returns is not used.
    ReadTapeListing(output);  // refuses a file that is no tape image
    return true;
}

// A whole tape in OUTPUT's tape format.
void ConvertTape(const TCliOptions& options, const std::string& extension, bool adding) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    if (!IsTapeOutput(extension)) {
        ThrowUsage(input + " is a tape image: it converts whole to .tap or .tzx; give --block N " +
                   "for one of its blocks as .snp, .hls, .bas, .scr or .png");
    }
    // A whole tape keeps each block's own name and address, so options for a single block are
    // refused.
    if (options.start || !options.name.empty()) {
        ThrowUsage("--start and --name go with one block: a tape's blocks keep their own");
    }
    const bool tzx = extension == ".TZX";
    std::vector<std::uint8_t> bytes;
    try {
        bytes = RewriteTapeImage(input, tzx);
    } catch (const TransferError& error) {
        // The tape image's rewrite fails on bad input, so the error is given as a usage failure.
        ThrowUsage(error.what());  // the input, not the output, is at fault
    }
    if (adding) {
        // The image already has its signature; the blocks follow it.
        if (tzx) bytes.erase(bytes.begin(), bytes.begin() + kTzxSignature.size());
        AppendTapeBytes(bytes, output);
        return;
    }
    // Written to a temporary path and moved over OUTPUT only at Commit.
    TReplacementFile image(IntoFile(input, output).temporary, output);
    image.Write(bytes.data(), bytes.size());
    image.Commit();
}

// A cartridge image's whole files as a tape for emulators, named as on the cartridge.
int ConvertCartridge(const TCliOptions& options, const std::string& extension) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    if (!IsTapeOutput(extension)) {
        ThrowUsage("a cartridge image converts to .tap or .tzx, not '" + output + "'");
    }
    if (options.append || options.block || options.start || !options.name.empty()) {
        ThrowUsage(
            "a cartridge image converts whole, its files named as on it: no --append, "
            "--block, --start or --name");
    }
    // Checked before the image is read, so a refused OUTPUT costs no work.
    CheckOutputPath(output, options.force, input);
    const TCartridgeImage image = ReadCartridgeImage(input);
    try {
        // Any failure while writing, of whatever type, becomes kExitFailed with its own message.
        WriteCartridgeAsTape(ReadCatalogue(image.sectors), output, extension == ".TZX");
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    return kExitDone;
}

// A tape loaded in Dazov's Spectrum, the machine it reached written as a snapshot.
int ConvertTapeToSnapshot(const TCliOptions& options, TConsoleView& view) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    if (options.append || options.block || options.start || !options.name.empty() ||
        options.borderColour || options.scale != 1) {
        ThrowUsage(
            "a tape loaded into a .z80, .sna or .szx takes --machine, --rom and --after, not "
            "--append, --block, --start, --name, --border or --scale");
    }
    CheckOutputPath(output, options.force, input);
    TLocaleClock clock;
    TActivityLog log(view, clock);
    try {
        const TEmulatedLoad load = LoadTapeInSpectrum(input, options, log);
        log.LogMessage("Writing the snapshot", true);
        // Each string returned is logged as a line of its own after "Writing the snapshot".
        for (const std::string& lost :
             WriteMachineSnapshot(load.snapshot, load.frameTState, output)) {
            log.LogMessage(lost, true);
        }
    } catch (const TCliFailure&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    log.LogMessage("Conversion completed", true);
    return kExitDone;
}

// A program written as text, made into the program and kept as a tape or a snapshot file.
int ConvertBasicText(const TCliOptions& options, TConsoleView& view) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    const std::string extension = UpperExtension(output);
    // A BASIC text can become a tape, or a snapshot file through .SNP or .DAZOV, and nothing else.
    if (!IsTapeOutput(extension) && extension != ".SNP" && extension != ".DAZOV") {
        ThrowUsage("a BASIC text converts to .tap, .tzx or .snp, not '" + output + "'");
    }
    if (options.append || options.block || options.start || options.borderColour ||
        options.scale != 1) {
        ThrowUsage("a BASIC text takes --name and --autostart only");
    }
    CheckOutputPath(output, options.force, input);
    TBasicProgram program;
    try {
        program = ReadBasicTextFile(input);
    } catch (const TransferError& error) {
        // A text that cannot be read as a program is a fault in the input, so it is given as a
        // usage failure.
        ThrowUsage(error.what());
    }
    TLocaleClock clock;
    TActivityLog log(view, clock);
    log.LogMessage("Making the program from BASIC text: " + ProgramSizeText(program), true);
    try {
        // Without --name, the program's name is derived from INPUT's path by ProgramNameFor.
        const std::string name = options.name.empty() ? ProgramNameFor(input) : options.name;
        WriteProgramFile(ProgramBlock(program, options.autostart), name, output,
                         SaveFormatOf(output));
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    log.LogMessage("Conversion completed", true);
    return kExitDone;
}

// A tape's files as a cartridge image, its loader made to load from microdrive 1; the
// cartridge named after OUTPUT.
int ConvertTapeToCartridge(const TCliOptions& options, TActivityLog& log) {
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    if (options.append || options.block || options.start || !options.name.empty() ||
        options.borderColour || options.scale != 1) {
        ThrowUsage(
            "a tape goes onto a cartridge whole, its files named as on it: no --append, "
            "--block, --start, --name, --border or --scale");
    }
    CheckOutputPath(output, options.force, input);
    // The cartridge is named after OUTPUT's stem, cut to kCartridgeNameSize: "games.mdr" gives
    // "games" when it fits.
    std::string name = std::filesystem::path(output).stem().string();
    name.resize(std::min(name.size(), kCartridgeNameSize));
    TTapeCartridge cartridge;
    try {
        cartridge = CartridgeFromTape(ReadTapeImage(input), name);
    } catch (const TransferError& error) {
        // Tapes that cannot go onto a cartridge are refused as a usage failure that names the
        // input.
        ThrowUsage("Cannot put " + input + " on a cartridge: " + error.what());
    }
    log.LogMessage("Converting to Microdrive Cartridge", true);
    // The notes from CartridgeFromTape are each logged as a line after the title.
    for (const std::string& note : cartridge.notes) log.LogMessage(note, true);
    WriteCartridgeImage(cartridge.image, output);
    log.LogMessage("Conversion completed", true);
    return kExitDone;
}

}  // namespace

int RunConvert(const TCliOptions& options, TConsoleView& view) {
    const std::string& input = options.files[0];
    // The order matters here. BASIC text is tested first, so --autostart is allowed only there.
    // Tape-to-snapshot comes before RefuseEmulationOptions, so --machine, --rom and --after are
    // allowed only on that path.
    if (IsBasicTextPath(input)) return ConvertBasicText(options, view);
    if (options.autostart) ThrowUsage("--autostart goes with a BASIC text (.bas) INPUT");
    const std::string& output = options.files[1];
    if (IsTapeImagePath(input) && IsWritableMachineSnapshotPath(output)) {
        return ConvertTapeToSnapshot(options, view);
    }
    RefuseEmulationOptions(options, "a tape converted to a .z80, .sna or .szx");
    if (IsMachineSnapshotPath(input)) return RunMachineSnapshotConvert(options, view);
    const std::string extension = UpperExtension(output);
    // .MDR is handled before CheckOptions, whose extension table has no .MDR entry.
    if (IsTapeImagePath(input) && extension == ".MDR") {
        TLocaleClock clock;
        TActivityLog log(view, clock);
        try {
            return ConvertTapeToCartridge(options, log);
        } catch (const TCliFailure&) {
            throw;
        } catch (const std::exception& error) {
            throw TCliFailure(kExitFailed, error.what());
        }
    }
    CheckOptions(options, extension);
    if (IsCartridgeImagePath(input)) return ConvertCartridge(options, extension);
    // Decided after CheckOptions and the cartridge path, so --append is checked here only for a
    // tape output.
    const bool adding = AddsToExistingTape(options);
    const TOutputKind& kind = OutputKinds().at(extension);
    TLocaleClock clock;
    TActivityLog log(view, clock);
    try {
        // Without --block a tape image converts whole. Otherwise TBlockInput supplies the one
        // block the options choose, whether from a tape or from a single-block INPUT.
        if (IsTapeImagePath(input) && !options.block) {
            log.LogMessage(adding ? "Adding to " + output : kind.title, true);
            ConvertTape(options, extension, adding);
        } else {
            const TBlockInput block(options);
            // Checked before anything is logged or written, so a mismatched block leaves OUTPUT
            // untouched.
            if (!kind.fits(block.Header())) {
                ThrowUsage(extension + " takes " + kind.needs + "; " + input +
                           " holds another block");
            }
            log.LogMessage(adding ? "Adding to " + output : kind.title, true);
            if (adding) {
                // Adding uses OUTPUT's own format, not the table's writer, so it appends to the
                // file instead of replacing it.
                AppendToTapeImage(block.SnapshotPath(), output, SaveFormatOf(output), options.name);
            } else {
                kind.convert(IntoFile(block.SnapshotPath(), output), options);
            }
        }
        log.LogMessage("Conversion completed", true);
    } catch (const TCliFailure&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    return kExitDone;
}
