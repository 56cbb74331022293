// Harness: a receive of any byte stream, cut into events of any size, under any of the
// names a user may give, once or twice on the same port. The folder must end holding
// exactly what the block makes, or every byte taken when the block never completed, or
// what it held before when no byte came.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "basic_text.h"
#include "block_header.h"
#include "errors.h"
#include "expected_outputs.h"
#include "fuzz_check.h"
#include "receive.h"
#include "standard_conversions.h"

namespace {

namespace fs = std::filesystem;

constexpr TSavedName kNames[] = {
    {"x.snp", TMainOutput::kSnapshot},     {"GAME.tap", TMainOutput::kTap},
    {"game.TZX", TMainOutput::kTzx},       {"x.hls", TMainOutput::kHeaderless},
    {"x", TMainOutput::kSnapshot},         {"my game.Tap", TMainOutput::kTap},
    {"pic.HLS", TMainOutput::kHeaderless}, {"DAZOV.TMP", TMainOutput::kSnapshot},
};

// The first input byte: which name, what stands there, how the receive is driven.
enum : std::uint8_t {
    kNameBits = 0x07,
    kOlderFile = 0x08,       // a file of the user's stands at the first name
    kPortFailsLater = 0x10,  // an unfinished block ends by a port failure, else the window closes
    kSecondGetFile = 0x20,   // after a complete block, Get File again on the same port
    kPortWontOpen = 0x40,
    kPartialReads = 0x80,  // events announce fewer bytes than are waiting
};

const std::string kOlder = "a file the user had before";

struct TRig {
    TCheckingView view;
    TFixedClock clock;
    TFakeLink link;
    TActivityLog log{view, clock};
    TTransferState state;
    TTransferContext context{state, log, link, StandardConversions()};
};

// Hands the stream to the receive until the block is complete or nothing is left; returns
// the bytes the receive read, in order.
Bytes Feed(TRig& rig, const Bytes& stream, std::size_t& offset, TChoices& choices,
           std::size_t largestChunk, bool partialReads) {
    Bytes taken;
    std::deque<std::uint8_t>& waiting = rig.link.incoming;
    while (rig.state.receiving && (offset < stream.size() || !waiting.empty())) {
        const std::size_t chunk = std::min(choices.UpTo(largestChunk), stream.size() - offset);
        waiting.insert(waiting.end(), stream.begin() + offset, stream.begin() + offset + chunk);
        offset += chunk;
        if (waiting.empty()) continue;
        const std::size_t before = waiting.size();
        const std::size_t count = partialReads ? choices.UpTo(before) : before;
        const Bytes announced(waiting.begin(), waiting.begin() + count);
        PortRxChar(rig.context, count);
        Require(waiting.size() == before - count,
                "the receive reads exactly the bytes the event announces");
        taken.insert(taken.end(), announced.begin(), announced.end());
    }
    return taken;
}

std::size_t BlockSize(const Bytes& taken) {
    if (taken.size() < TBlockHeader::kSize) return TBlockHeader::kSize;
    return TBlockHeader::kSize + taken[1] + 256u * taken[2];
}

// The listing the BASIC conversion makes of the snapshot on its own, or nothing when it
// refuses the program.
std::optional<std::string> ListingOf(const Bytes& snapshot) {
    static TTempDir scratch;
    const std::string path = scratch.Path("prog");
    WriteBytes(path, snapshot);
    try {
        ConvertToBasicText(path);
    } catch (const TransferError&) {
        return std::nullopt;
    }
    return AsText(ReadBytes(path + ".BAS"));
}

// Adds what a complete block makes to the folder as it should be.
void ExpectOutputs(TFolderContents& expected, const TSavedName& name, const Bytes& block) {
    TBlockHeader header;
    std::copy(block.begin(), block.begin() + TBlockHeader::kSize, header.bytes.begin());
    if (header.Type() == 0) {
        if (const auto listing = ListingOf(block))
            expected[std::string(name.name) + ".BAS"] = *listing;
    }
    if (header.IsScreen()) {
        expected[std::string(name.name) + ".SCR"] = AsText(DataOf(block));
    }
    // A block too long for a tape keeps its snapshot.
    expected[name.name] = AsText(MainOutputOf(block, name).value_or(block));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TFuzzFolder folder;
    static constexpr std::size_t kLargestChunks[] = {1, 2, 5, 9, 64, 700, 4096, 70000};
    const fs::path& saved = folder.Fresh();
    TFuzzInput input(data, size);
    const std::uint8_t control = input.TakeByte();
    const std::uint8_t cutting = input.TakeByte();
    const Bytes stream = input.TakeRest();
    TChoices choices(cutting);
    const std::size_t largestChunk = kLargestChunks[cutting & 7];
    const TLineSettings settings{"ttyFUZZ", 19200, 8192};

    TFolderContents expected;
    const std::size_t first = control & kNameBits;
    if (control & kOlderFile) {
        WriteBytes((saved / kNames[first].name).string(), Bytes(kOlder.begin(), kOlder.end()));
        expected[kNames[first].name] = kOlder;
    }
    auto rig = std::make_unique<TRig>();
    if (control & kPortWontOpen) {
        rig->link.openError = "Unable to open com port";
        bool refused = false;
        try {
            StartReceive(rig->context, settings, (saved / kNames[first].name).string());
        } catch (const TransferError&) {
            refused = true;
        }
        Require(refused && !rig->state.receiving, "a port that will not open ends the Get File");
        Require(DescribeFolder(saved) == expected,
                "a Get File that took nothing leaves the folder");
        folder.RequireNothingBesideSaved();
        return 0;
    }

    std::size_t offset = 0;
    for (std::size_t round = 0; round < 3; ++round) {
        const TSavedName& name = kNames[(first + round) % std::size(kNames)];
        StartReceive(rig->context, settings, (saved / name.name).string());
        const Bytes taken =
            Feed(*rig, stream, offset, choices, largestChunk, (control & kPartialReads) != 0);
        const bool complete = taken.size() >= BlockSize(taken);
        Require(rig->state.receiving != complete, "the receive ends exactly with its block");
        if (!complete) {
            if (control & kPortFailsLater) {
                AbortReceive(rig->context, "The device was removed");
            } else {
                rig.reset();  // the window closed: the program ends
            }
            if (!taken.empty()) expected[name.name] = AsText(taken);
            Require(DescribeFolder(saved) == expected,
                    "an unfinished block keeps every byte taken, and no byte leaves the folder");
            break;
        }
        Require(rig->view.percent == "100%", "a complete block fills the progress display");
        ExpectOutputs(expected, name, Bytes(taken.begin(), taken.begin() + BlockSize(taken)));
        Require(DescribeFolder(saved) == expected,
                "the folder holds exactly the block's outputs and no temporary file");
        const bool more = offset < stream.size() || !rig->link.incoming.empty();
        if (!(control & kSecondGetFile) || !more) break;
    }
    folder.RequireNothingBesideSaved();
    return 0;
}
