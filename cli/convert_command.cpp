#include "convert_command.h"

#include <functional>
#include <map>
#include <memory>

#include "basic_text.h"
#include "clock.h"
#include "exit_codes.h"
#include "file_name.h"
#include "headerless_file.h"
#include "machine_snapshot.h"
#include "machine_snapshot_commands.h"
#include "output_file.h"
#include "screen_file.h"
#include "screen_image.h"
#include "snapshot_file.h"
#include "source_file.h"
#include "tape_image.h"

namespace {

using TConversion = std::function<void(const TConversionPaths&, const TCliOptions&, TTransferState&,
                                       TActivityLog&)>;

// A conversion that takes no option of the command line.
template <void (*Convert)(const TConversionPaths&, TTransferState&, TActivityLog&)>
void WithoutOptions(const TConversionPaths& paths, const TCliOptions&, TTransferState& state,
                    TActivityLog& log) {
    Convert(paths, state, log);
}

template <bool Tzx>
void WriteTape(const TConversionPaths& paths, const TCliOptions&, TTransferState& state,
               TActivityLog& log) {
    WriteTapeImage(paths, Tzx, state, log);
}

// The screen drawn with the border and scale asked for, flashing cells in their first phase.
void WritePicture(const TConversionPaths& paths, const TCliOptions& options, TTransferState& state,
                  TActivityLog& log) {
    log.LogMessage("Drawing the screen as PNG", true);
    TSourceFile source(paths.snapshot);
    std::uint8_t* const buffer = state.WorkBuffer.data();
    source.ReadExactly(buffer, TBlockHeader::kSize);
    source.ReadExactly(buffer, kScreenLength);
    source.Close();
    TRenderOptions render;
    render.borderColour = options.borderColour;
    SaveScreenPng(paths.target, {buffer, kScreenLength}, render, options.scale);
    log.LogMessage("Conversion completed", true);
}

// The output for each extension, and the block it needs (none: any block).
struct TOutputKind {
    std::function<bool(const TBlockHeader&)> fits;
    std::string needs;
    TConversion convert;
};

const std::map<std::string, TOutputKind>& OutputKinds() {
    static const auto anyBlock = [](const TBlockHeader&) { return true; };
    static const std::map<std::string, TOutputKind> kinds = {
        {".TAP", {anyBlock, "", WriteTape<false>}},
        {".TZX", {anyBlock, "", WriteTape<true>}},
        {".HLS", {anyBlock, "", WithoutOptions<WriteHeaderless>}},
        {".BAS",
         {[](const TBlockHeader& h) { return h.Type() == 0; }, "a program",
          WithoutOptions<WriteBasicText>}},
        {".SCR",
         {[](const TBlockHeader& h) { return h.IsScreen(); }, "a screen",
          WithoutOptions<WriteScreenFile>}},
        {".PNG", {[](const TBlockHeader& h) { return h.IsScreen(); }, "a screen", WritePicture}},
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
    auto state = std::make_unique<TTransferState>();
    try {
        kind->second.convert(IntoFile(input, output), options, *state, log);
    } catch (const std::exception& error) {
        throw TCliFailure(kExitFailed, error.what());
    }
    return kExitDone;
}
