// Harness: each conversion, and the conversions in their order, on any saved file, with
// or without something planted at the usual temporary names. A conversion either makes
// exactly its output or fails with a message, leaving the saved file as it was; whatever
// stood at the temporary names stays untouched and no temporary file is left.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "basic_text.h"
#include "conversions.h"
#include "errors.h"
#include "expected_outputs.h"
#include "fuzz_check.h"
#include "headerless_file.h"
#include "screen_file.h"
#include "standard_conversions.h"
#include "tape_image.h"

namespace {

namespace fs = std::filesystem;

constexpr TSavedName kNames[] = {
    {"x.snp", TMainOutput::kSnapshot},   {"x.tap", TMainOutput::kTap},
    {"x.TZX", TMainOutput::kTzx},        {"x.hls", TMainOutput::kHeaderless},
    {"x", TMainOutput::kSnapshot},       {"DAZOV.TMP", TMainOutput::kTap},
    {"a.$$$", TMainOutput::kHeaderless}, {"longname12.tzx", TMainOutput::kTzx},
};

enum class Step { kBasicText, kScreen, kHeaderless, kTape, kAllInOrder };

// The first input byte: bits 0-2 the step (4 and above: all in order), bits 3-4 what is
// planted at the usual temporary names, bits 5-7 the saved file's name.
enum class Planted { kNothing, kUsersFiles, kLinks, kDanglingLinks };

const std::string kUsersFile = "the user's own file";

struct TRig {
    TRecordingView view;
    TFixedClock clock;
    TActivityLog log{view, clock};
    TTransferState state;
};

// Plants the chosen thing at each usual temporary name but the saved file's own; returns
// what the folder must still hold of them at the end.
TFolderContents Plant(const fs::path& saved, const std::string& name, Planted planted,
                      const fs::path& elsewhere) {
    TFolderContents plantedContents;
    for (const std::string& usual : {std::string("DAZOV.TMP"), name + ".$$$"}) {
        if (usual == name) continue;
        const fs::path at = saved / usual;
        switch (planted) {
            case Planted::kNothing:
                continue;
            case Planted::kUsersFiles:
                WriteBytes(at.string(), Bytes(kUsersFile.begin(), kUsersFile.end()));
                plantedContents[usual] = kUsersFile;
                break;
            case Planted::kLinks:
            case Planted::kDanglingLinks: {
                const fs::path target =
                    elsewhere / (planted == Planted::kLinks ? "victim" : "absent");
                fs::create_symlink(target, at);
                plantedContents[usual] = "link to " + target.string();
                break;
            }
        }
    }
    return plantedContents;
}

std::function<void(TTransferState&, TActivityLog&)> Conversion(Step step) {
    switch (step) {
        case Step::kBasicText:
            return [](TTransferState& state, TActivityLog&) { ConvertToBasicText(state.fileName); };
        case Step::kScreen:
            return [](TTransferState& state, TActivityLog&) { ConvertToScr(state.fileName); };
        case Step::kHeaderless:
            return
                [](TTransferState& state, TActivityLog&) { ConvertToHeaderless(state.fileName); };
        case Step::kTape:
            return [](TTransferState& state, TActivityLog&) {
                ConvertToTape(state.fileName, state.saveFormat);
            };
        case Step::kAllInOrder:
            break;
    }
    return [](TTransferState& state, TActivityLog& log) {
        RunConversions(state, log, StandardConversions());
    };
}

// What the saved file becomes when the step makes the main output, if it can.
std::optional<Bytes> MainOutput(Step step, const TSavedName& name, const Bytes& file) {
    TMainOutput made = TMainOutput::kSnapshot;
    if (step == Step::kAllInOrder) made = name.output;
    if (step == Step::kHeaderless) made = TMainOutput::kHeaderless;
    if (step == Step::kTape) {
        made = name.output == TMainOutput::kTzx ? TMainOutput::kTzx : TMainOutput::kTap;
    }
    return MainOutputOf(file, {name.name, made});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFuzzFolder folder;
    static TTempDir elsewhere;
    static const Bytes kVictim{'v', 'i', 'c', 't', 'i', 'm'};
    static auto rig = std::make_unique<TRig>();
    const fs::path& saved = folder.Fresh();
    WriteBytes(elsewhere.Path("victim"), kVictim);

    TFuzzInput input(data, size);
    const std::uint8_t control = input.TakeByte();
    const Bytes file = input.TakeRest();
    const Step step = static_cast<Step>(std::min(control & 7, 4));
    const auto planted = static_cast<Planted>((control >> 3) & 3);
    const TSavedName& name = kNames[control >> 5];

    const std::string path = (saved / name.name).string();
    WriteBytes(path, file);
    TFolderContents expected = Plant(saved, name.name, planted, elsewhere.Root());
    expected[name.name] = AsText(file);

    TTransferState& state = rig->state;
    state.fileName = path;
    state.saveFormat = name.output == TMainOutput::kTap          ? TSaveFormat::Tap
                       : name.output == TMainOutput::kTzx        ? TSaveFormat::Tzx
                       : name.output == TMainOutput::kHeaderless ? TSaveFormat::Headerless
                                                                 : TSaveFormat::Snapshot;
    state.header = {};
    std::copy_n(file.begin(), std::min<std::size_t>(file.size(), TBlockHeader::kSize),
                state.header.bytes.begin());
    bool failed = false;
    try {
        Conversion(step)(state, rig->log);
    } catch (const TransferError& error) {
        Require(*error.what() != '\0', "a failed conversion says why");
        failed = true;
    }

    TFolderContents found = DescribeFolder(saved);
    const std::optional<Bytes> main = MainOutput(step, name, file);
    if (step == Step::kScreen) {
        Require(failed == (file.size() < TBlockHeader::kSize + kScreenLength),
                "the screen file fails exactly when the screen is cut short");
    } else if (step != Step::kBasicText) {
        Require(failed == !main.has_value(), "a conversion fails exactly when its input is unfit");
    }
    expected[name.name] = AsText(main.value_or(file));
    // The side files: a listing of the right form, a screen of the right bytes.
    const std::string listingName = std::string(name.name) + ".BAS";
    if (found.count(listingName) != 0) {
        Require(step == Step::kBasicText || (step == Step::kAllInOrder && file.at(0) == 0),
                "only a program is listed");
        Require(IsWellFormedListing(found[listingName]), "the listing is well formed");
        expected[listingName] = found[listingName];
    }
    if (step == Step::kBasicText) {
        Require(failed != (found.count(listingName) != 0),
                "a listing is made unless the conversion fails");
    }
    const std::string screenName = std::string(name.name) + ".SCR";
    const bool screenExpected =
        file.size() >= TBlockHeader::kSize + kScreenLength &&
        (step == Step::kScreen || (step == Step::kAllInOrder && state.header.IsScreen()));
    if (screenExpected) {
        expected[screenName] = AsText(Bytes(file.begin() + TBlockHeader::kSize,
                                            file.begin() + TBlockHeader::kSize + kScreenLength));
    }
    Require(found == expected,
            "the folder holds the saved file or its replacement, the side files and what was "
            "planted, untouched, and no temporary file");
    Require(ReadBytes(elsewhere.Path("victim")) == kVictim &&
                DescribeFolder(elsewhere.Root()).size() == 1,
            "nothing is written through a planted link");
    folder.RequireNothingBesideSaved();
    return 0;
}
