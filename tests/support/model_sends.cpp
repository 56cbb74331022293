/*
 * Runs each model send through the real send engine over a line model and reports what the
 * simulated Spectrum took. SendOverLineModel builds the file or blocks for the chosen kind. It
 * records in result.sent the exact byte order the Spectrum should receive. It also adds the
 * loader's pauses to the script at the matching offsets in that order. It then sends with SendFile
 * or SendBlocks and lets the line run out before reading its counts.
 */
#include "model_sends.h"

#include <algorithm>

#include "block_send.h"
#include "cancel_token.h"
#include "fakes.h"
#include "send.h"
#include "temp_dir.h"

namespace {

constexpr std::uint16_t kTapeBlockSize = 4000;
constexpr double kLoaderPause = 3.0;  // longer than a byte's time-out

// The data is 4000 pattern bytes that differ with number. The header is the first
// TBlockHeader::kSize bytes of the stream BlockStream builds for that data as code at 32768.
TOutgoingBlock CodeBlock(unsigned number) {
    TOutgoingBlock block;
    block.data = PatternBytes(kTapeBlockSize, 7 + number, number);
    const Bytes stream = BlockStream(3, 32768, 0xFFFF, 0xFFFF, block.data);
    std::copy_n(stream.begin(), TBlockHeader::kSize, block.header.bytes.begin());
    return block;
}

}  // namespace

std::string ModelSendName(TModelSend kind) {
    switch (kind) {
        case TModelSend::SingleFile:
            return "single file";
        case TModelSend::ScreenBehindLoader:
            return "screen behind the loader";
        case TModelSend::TapeWithPauses:
            return "tape, loader pausing";
    }
    // Reached only for a value outside the enumeration; it gives an empty name.
    return {};
}

TModelSendResult SendOverLineModel(TAdapterClass adapter, int baud, TModelSend kind,
                                   TSpectrumScript script, std::chrono::microseconds driverPoll) {
    TModelSendResult result;
    TTempDir dir;
    const TLineSettings settings{"ttyModel", baud, 8192};
    std::vector<TOutgoingBlock> blocks;
    std::string path;
    switch (kind) {
        case TModelSend::SingleFile:
            // The whole stream is the file, sent as it is, so the expected bytes are the file's
            // bytes.
            result.sent = BlockStream(3, 32768, 0xFFFF, 0xFFFF, PatternBytes(6912, 11, 3));
            path = dir.Path("code.snp");
            WriteBytes(path, result.sent);
            break;
        case TModelSend::ScreenBehindLoader: {
            const Bytes screen = PatternBytes(6912, 5, 1);
            path = dir.Path("pic.scr");
            WriteBytes(path, screen);
            // The Spectrum first takes the autoloader, then the screen's block stream.
            result.sent = Concat({Bytes(CodeAutoloader.begin(), CodeAutoloader.end()),
                                  BlockStream(3, 16384, 0xFFFF, 0xFFFF, screen)});
            // Keyed by the autoloader's length, the pause falls just before the screen stream's
            // first byte.
            script.pauseBefore.emplace(CodeAutoloader.size(), kLoaderPause);
            break;
        }
        case TModelSend::TapeWithPauses:
            for (unsigned number = 0; number < 3; ++number) {
                blocks.push_back(CodeBlock(number));
                // Keyed at the length so far, the pause falls before this block's header: before
                // block 2 that is kSize + 4000. Block 1 gets no pause.
                if (number > 0) script.pauseBefore.emplace(result.sent.size(), kLoaderPause);
                result.sent = Concat(
                    {result.sent,
                     Bytes(blocks.back().header.bytes.begin(), blocks.back().header.bytes.end()),
                     blocks.back().data});
            }
            break;
    }
    TLineModel line(adapter, baud, script);
    line.SetDriverPoll(driverPoll);
    TRecordingView view;
    TFixedClock clock;
    TActivityLog log(view, clock);
    TTransferState state;
    TTransferContext context{state, log, line, {}};
    TCancelToken uninterrupted;
    // Only the tape kind fills blocks. The two file kinds go through SendFile, and only the screen
    // kind asks it to send the autoloader.
    if (blocks.empty()) {
        SendFile(context, settings, path, kind == TModelSend::ScreenBehindLoader, uninterrupted);
    } else {
        SendBlocks(context, settings, "tape.tap", {}, blocks, uninterrupted);
    }
    line.RunOut(std::chrono::minutes(1));
    // The send must have logged at least one message, since back() is taken on the list.
    result.lastMessage = view.Messages().back();
    result.taken = line.Taken();
    result.lost = line.Lost();
    result.paceKept = line.PaceKept();
    return result;
}
