#include "snapshot_load_send.h"

#include <chrono>
#include <optional>

#include "block_send.h"
#include "byte_write.h"
#include "fast_send.h"
#include "snapshot_send.h"

namespace {

// Lets the last byte at the ROM's pace leave the PC's side before the speed changes.
constexpr auto kBeforeSpeedChange = std::chrono::milliseconds(20);
// An adapter that holds bytes the driver cannot see sends them only as the ROM takes them,
// a byte at a time, after the loader has finished unpacking the part before (at most about
// two thirds of a second on a 48K); they must all be gone before the speed changes.
constexpr double kRomBitTimesPerByte = 16.4;
constexpr auto kLongestUnpack = std::chrono::milliseconds(800);
constexpr auto kSpeedChangeMargin = std::chrono::milliseconds(300);
constexpr int kRomPaceStopBits = 1;
constexpr int kFastStopBits = 2;

std::chrono::milliseconds BeforeSpeedChange(const ISerialLink& link, int romBaud) {
    const std::optional<std::size_t> unseen = link.UnseenCapacity();
    if (!unseen || *unseen == 0) return kBeforeSpeedChange;
    const auto held = std::chrono::milliseconds(
        static_cast<long>(static_cast<double>(*unseen) * kRomBitTimesPerByte * 1000 / romBaud));
    return kBeforeSpeedChange + kLongestUnpack + held;
}

// The stream part by part; progress counts the stream as it would go at the ROM's pace.
class TPartsSend {
  public:
    TPartsSend(TTransferContext& context, TSendSession& session, ISendControl& control, int romBaud)
        : context_(context), session_(session), control_(control), romBaud_(romBaud) {}

    bool Send(const TSnapshotLoad& load, TBlockStart start) {
        TActivityLog& log = context_.log;
        session_.StartBlock(start, load.packedBytes);
        if (!AwaitLoaderAnswer()) return false;
        log.LogMessage("Loader data: " + std::to_string(load.packedBytes) + " bytes", true);
        log.SetProgressMaximum(static_cast<int>(load.packedBytes));
        context_.state.byteCount = 0;
        log.ProgressReset();
        // The first stage reads the stream as soon as it has answered.
        log.StartClock(context_.state);
        if (UsesFastReceiver(load) &&
            BeforeSpeedChange(context_.link, romBaud_) + kSpeedChangeMargin > kFastFirstByteWait) {
            // The receiver would stop waiting before the adapter let the PC change speed.
            log.LogMessage("Fast is not used: at " + std::to_string(romBaud_) +
                               " baud this adapter empties too slowly for the change of "
                               "speed (19200 suits it)",
                           true);
            speed_ = kFastSpeeds.size();
        }
        for (const TStreamPart& part : load.stream) {
            const bool fast = part.fast && speed_ < kFastSpeeds.size();
            if (!(fast ? SendFastPart(part) : WriteAll(part.romPace, 0, part.romPace.size()))) {
                return false;
            }
            done_ += part.romPace.size();
            Progress(done_);
        }
        if (resends_ > 0) {
            log.LogMessage(std::to_string(resends_) + " fast blocks went again", true);
        }
        return true;
    }

  private:
    // The first stage answers before it reads the stream: it may have found that this
    // Spectrum cannot hold the snapshot. It runs once the bootstrap is in, which may wait
    // in an adapter or a loading screen: so the wait has no limit but the user's Cancel.
    // Either answer says the bootstrap is in: an adapter or a pseudo-terminal that holds
    // bytes the PC cannot see took all of it long before, so its rate is measured to here.
    bool AwaitLoaderAnswer() {
        ISerialLink& link = context_.link;
        for (;;) {
            if (!control_.KeepGoing()) return session_.Stop();
            if (!link.AwaitInput(kWaitStep)) continue;
            std::uint8_t byte = 0;
            while (link.Read(&byte, 1) == 1) {
                const std::optional<TLoaderAnswer> answer = LoaderAnswer(byte);
                if (!answer) continue;
                ReportBlockCompletion(context_, session_);
                return answer->ready || session_.Refuse(answer->refusal);
            }
        }
    }

    // Bytes at the ROM's pace, the progress going from done_ + from to done_ + to.
    bool WriteAll(const std::vector<std::uint8_t>& bytes, std::size_t from = 0,
                  std::size_t to = 0) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (!session_.Write(bytes[i])) return false;
            if (to > from) Progress(done_ + from + (to - from) * (i + 1) / bytes.size());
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
        if (!control_.Pause(BeforeSpeedChange(link, romBaud_))) return session_.Stop();
        link.SetSpeed(baud, kFastStopBits);
        const auto shown = [&](std::size_t taken) {
            return taken * part.romPace.size() / stretch.bytes.size();
        };
        const TFastSendOutcome outcome =
            SendFast(link, stretch.bytes, baud, control_,
                     [&](std::size_t taken) { Progress(done_ + shown(taken)); });
        link.SetSpeed(romBaud_, kRomPaceStopBits);
        resends_ += outcome.resends;
        if (outcome.stopped) return session_.Stop();
        if (!outcome.fellBack) return WriteAll(stretch.then);
        ++speed_;
        const std::string rest =
            speed_ < kFastSpeeds.size()
                ? "at " + std::to_string(kFastSpeeds[speed_]) + " baud"
                : "at the Interface 1's pace, " + std::to_string(romBaud_) + " baud";
        const std::string why = outcome.answerLost ? "An answer from the Spectrum was lost at "
                                                   : "The Spectrum did not keep up at ";
        context_.log.LogMessage(why + std::to_string(baud) + " baud: the rest goes " + rest, true);
        return WriteAll(RomPaceRest(stretch, outcome.bytesTaken), shown(outcome.bytesTaken),
                        part.romPace.size());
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
    return SendBlocks(
        context, settings, source, notes, blocks, control,
        [&](TSendSession& session, const TOutgoingBlock&, TBlockStart start) {
            return TPartsSend(context, session, control, settings.baudRate).Send(load, start);
        });
}
