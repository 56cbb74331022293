#include "snapshot_load_send.h"

#include <chrono>
#include <thread>

#include "block_send.h"
#include "fast_send.h"
#include "snapshot_send.h"

namespace {

// Long enough for the receiver's wait for a block's first byte, the block and the answer.
constexpr auto kAnswerLimit = std::chrono::milliseconds(1500);
// Lets the last byte at the ROM's pace leave an adapter's store before the speed changes.
constexpr auto kBeforeSpeedChange = std::chrono::milliseconds(20);
constexpr int kRomPaceStopBits = 1;
constexpr int kFastStopBits = 2;

// The stream part by part; progress counts the stream as it would go at the ROM's pace.
class TPartsSend {
  public:
    TPartsSend(TTransferContext& context, TSendSession& session, ISendControl& control, int romBaud)
        : context_(context), session_(session), control_(control), romBaud_(romBaud) {}

    bool Send(const TSnapshotLoad& load, TBlockStart start) {
        TActivityLog& log = context_.log;
        log.LogMessage("Loader data: " + std::to_string(load.packedBytes) + " bytes", true);
        log.SetProgressMaximum(static_cast<int>(load.packedBytes));
        context_.state.byteCount = 0;
        log.ProgressReset();
        session_.StartBlock(start, load.packedBytes);
        for (const TStreamPart& part : load.stream) {
            const bool fast = part.fast && speed_ < kFastSpeeds.size();
            if (!(fast ? SendFastPart(part) : WriteAll(part.romPace))) return false;
            done_ += part.romPace.size();
            Progress(done_);
        }
        if (resends_ > 0) {
            log.LogMessage(std::to_string(resends_) + " fast blocks went again", true);
        }
        return true;
    }

  private:
    bool WriteAll(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) {
            if (!session_.Write(byte)) return false;
            if (!session_.HeaderComplete()) {
                context_.log.StartClock(context_.state);
                session_.SetHeaderComplete();
            }
        }
        return true;
    }

    void Progress(std::size_t bytes) {
        context_.state.byteCount = bytes;
        context_.log.ProgressStep(context_.state.byteCount);
    }

    bool SendFastPart(const TStreamPart& part) {
        const TFastStretch& stretch = *part.fast;
        const int baud = kFastSpeeds[speed_];
        if (!WriteAll(FastOpening(stretch, baud))) return false;
        if (!announced_) {
            context_.log.LogMessage(
                "The RAM goes through the fast receiver at " + std::to_string(baud) + " baud",
                true);
            announced_ = true;
        }
        ISerialLink& link = context_.link;
        std::this_thread::sleep_for(kBeforeSpeedChange);
        link.SetSpeed(baud, kFastStopBits);
        const TFastSendOutcome outcome =
            SendFast(link, stretch.bytes, kAnswerLimit, control_, [&](std::size_t taken) {
                Progress(done_ + taken * part.romPace.size() / stretch.bytes.size());
            });
        link.SetSpeed(romBaud_, kRomPaceStopBits);
        resends_ += outcome.resends;
        if (outcome.stopped) return session_.Stop();
        if (!outcome.fellBack) return WriteAll(stretch.then);
        ++speed_;
        const std::string rest =
            speed_ < kFastSpeeds.size()
                ? "at " + std::to_string(kFastSpeeds[speed_]) + " baud"
                : "at the Interface 1's pace, " + std::to_string(romBaud_) + " baud";
        context_.log.LogMessage("The Spectrum did not keep up at " + std::to_string(baud) +
                                    " baud: the rest goes " + rest,
                                true);
        return WriteAll(RomPaceRest(stretch, outcome.bytesTaken));
    }

    TTransferContext& context_;
    TSendSession& session_;
    ISendControl& control_;
    int romBaud_;
    std::size_t speed_ = 0;  // in kFastSpeeds
    std::size_t done_ = 0;
    unsigned resends_ = 0;
    bool announced_ = false;
};

}  // namespace

TSendOutcome SendSnapshotLoad(TTransferContext& context, const TLineSettings& settings,
                              const std::string& source, const std::vector<std::string>& notes,
                              const TSnapshotLoad& load, ISendControl& control) {
    const std::vector<TOutgoingBlock> blocks = SnapshotSendBlocks(load);
    if (!UsesFastReceiver(load)) {
        return SendBlocks(context, settings, source, notes, blocks, control);
    }
    return SendBlocks(
        context, settings, source, notes, blocks, control,
        [&](TSendSession& session, const TOutgoingBlock&, TBlockStart start) {
            return TPartsSend(context, session, control, settings.baudRate).Send(load, start);
        });
}
