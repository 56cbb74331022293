#include "convert_command.h"

#include <functional>
#include <map>
#include <vector>

#include "activity_log.h"
#include "basic_text.h"
#include "clock.h"
#include "exit_codes.h"
#include "file_kinds.h"
#include "file_name.h"
#include "headerless_file.h"
#include "machine_snapshot_commands.h"
#include "output_file.h"
#include "screen_file.h"
#include "screen_image.h"
#include "snapshot_file.h"
#include "tape_image.h"

namespace {

using TConversion = std::function<void(const TConversionPaths&, const TCliOptions&)>;

// A conversion that takes no option of the command line.
template <void (*Convert)(const TConversionPaths&)>
void WithoutOptions(const TConversionPaths& paths, const TCliOptions&) {
    Convert(paths);
}

template <TSaveFormat Format>
void WriteTape(const TConversionPaths& paths, const TCliOptions&) {
    WriteTapeImage(paths, Format);
}

// The screen drawn with the border and scale asked for, flashing cells in their first phase.
void WritePicture(const TConversionPaths& paths, const TCliOptions& options) {
    const std::vector<std::uint8_t> screen = ReadScreenBlock(paths.snapshot);
    TRenderOptions render;
    render.borderColour = options.borderColour;
    SaveScreenPng(paths.target, screen, render, options.scale);
}

// The output for each extension, the block it needs (none: any block) and its log line.
struct TOutputKind {
    std::function<bool(const TBlockHeader&)> fits;
    std::string needs;
    TConversion convert;
    std::string title;
};

const std::map<std::string, TOutputKind>& OutputKinds() {
    static const auto anyBlock = [](const TBlockHeader&) { return true; };
    static const auto program = [](const TBlockHeader& h) { return h.Type() == 0; };
    static const auto screen = [](const TBlockHeader& h) { return h.IsScreen(); };
    static const std::map<std::string, TOutputKind> kinds = {
        {".TAP", {anyBlock, "", WriteTape<TSaveFormat::Tap>, "Converting to Tape Format"}},
        {".TZX", {anyBlock, "", WriteTape<TSaveFormat::Tzx>, "Converting to Tape Format"}},
        {".HLS", {anyBlock, "", WithoutOptions<WriteHeaderless>, "Converting to Headerless"}},
        {".BAS",
         {program, "a program", WithoutOptions<WriteBasicText>, "Converting BASIC into text file"}},
        {".SCR", {screen, "a screen", WithoutOptions<WriteScreenFile>, "Converting to SCR"}},
        {".PNG", {screen, "a screen", WritePicture, "Drawing the screen as PNG"}},
    };
    return kinds;
}

}  // namespace

int RunConvert(const TCliOptions& options, TConsoleView& view) {
    const std::string& input = options.files[0];
    if (IsMachineSnapshotPath(input)) return RunMachineSnapshotConvert(options, view);
    const std::string& output = options.files[1];
    CheckOutputPath(output, options.force, input);
    const std::string extension = UpperExtension(output);
    if (extension != ".PNG" && (options.borderColour || options.scale != 1)) {
        ThrowUsage("--border and --scale go with a .png OUTPUT");
    }
    const auto kind = OutputKinds().find(extension);
    if (kind == OutputKinds().end()) {
        ThrowUsage(
            "OUTPUT's extension chooses the output: .tap, .tzx, .hls, .bas, .scr or .png, not '" +
            output + "'");
    }
    const TSnapshotFacts facts = ReadSnapshotFacts(input);
    if (!facts.Complete()) {
        ThrowUsage(input + " holds " + std::to_string(facts.dataBytes) +
                   " data bytes, but its header gives " + std::to_string(facts.header.Length()));
    }
    if (!kind->second.fits(facts.header)) {
        ThrowUsage(extension + " takes " + kind->second.needs + "; " + input +
                   " holds another block");
    }
    TSystemClock clock;
    TActivityLog log(view, clock);
    log.LogMessage(kind->second.title, true);
    try {
        kind->second.convert(IntoFile(input, output), options);
        log.LogMessage("Conversion completed", true);
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    return kExitDone;
}
