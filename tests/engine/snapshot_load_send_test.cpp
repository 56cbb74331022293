// A snapshot load through the fast receiver as the engine sends it, a fake port answering
// each frame as the Spectrum would: the fall back when it refuses, and Cancel in the middle
// of a stretch.
#include "snapshot_load_send.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fakes.h"
#include "fast_block.h"
#include "load_line_bytes.h"
#include "machine_snapshot_builders.h"
#include "snapshot_send.h"
#include "spectrum/fast_receiver.h"
#include "spectrum/snapshot_loader.h"

namespace {

namespace receiver = spectrum::fast_receiver;

constexpr int kRomBaud = 19200;

class SnapshotLoadSend : public ::testing::Test {
  protected:
    SnapshotLoadSend() {
        TMachineSnapshot snapshot = SampleMachineSnapshot(TMachineModel::Spectrum48K);
        FillLikeAGame(snapshot, 3);
        load = PlanSnapshotLoad(snapshot, true);
        f.link.replies.push_back({spectrum::snapshot_loader::kREADY});
        for (const TStreamPart& part : load.stream) {
            if (part.fast) stretches.push_back(&*part.fast);
        }
    }

    TSendOutcome Send(ISendControl& control) {
        return SendSnapshotLoad(f.context, {"ttyUSB0", kRomBaud, 8192}, "game.z80", {}, load,
                                control);
    }

    // The Spectrum's answer to the next frame.
    void Answer(std::uint8_t code, std::size_t block, unsigned triesLeft) {
        f.link.replies.push_back({code, FastAnswerCheck(code, block, triesLeft)});
    }

    TEngineFixture f;
    TSnapshotLoad load;
    std::vector<const TFastStretch*> stretches;
};

// Four refusals of the first block at 57600: its stretch goes at the ROM's pace, and every
// later one at 38400.
TEST_F(SnapshotLoadSend, ARefusedStretchGoesAtTheRomsPaceAndTheRestAt38400) {
    ASSERT_GE(stretches.size(), 2u);
    for (unsigned triesLeft = receiver::kTries; triesLeft > 0; --triesLeft) {
        Answer(receiver::kNAK, 0, triesLeft);
    }
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        for (std::size_t block = 0; block < FastBlockCount(stretches[i]->bytes.size()); ++block) {
            Answer(receiver::kACK, block, receiver::kTries);
        }
    }

    EXPECT_EQ(Send(f.uninterrupted).end, TSendEnd::Completed);
    EXPECT_TRUE(f.link.replies.empty());
    std::vector<std::uint8_t> first = FastOpening(*stretches[0], 57600);
    const std::vector<std::uint8_t> frame = FastBlockFrame(
        std::span(stretches[0]->bytes)
            .first(std::min<std::size_t>(receiver::kBlock_size, stretches[0]->bytes.size())),
        0);
    for (unsigned n = 0; n < receiver::kTries; ++n)
        first.insert(first.end(), frame.begin(), frame.end());
    const std::vector<std::uint8_t> rest = RomPaceRest(*stretches[0], 0);
    first.insert(first.end(), rest.begin(), rest.end());
    const auto at =
        std::search(f.link.written.begin(), f.link.written.end(), first.begin(), first.end());
    ASSERT_NE(at, f.link.written.end()) << "the first stretch, refused, then at the ROM's pace";
    std::vector<std::uint8_t> second = FastOpening(*stretches[1], 38400);
    const std::vector<std::uint8_t> frames = FastFrames(*stretches[1]);
    second.insert(second.end(), frames.begin(), frames.end());
    EXPECT_TRUE(std::equal(second.begin(), second.end(), at + static_cast<long>(first.size())));

    EXPECT_EQ(f.link.speeds.front(), std::make_pair(57600, 2));
    EXPECT_EQ(f.link.speeds[2], std::make_pair(38400, 2));
    EXPECT_EQ(f.link.speeds.back(), std::make_pair(kRomBaud, 1));
    std::vector<std::string> fallbacks;
    for (const std::string& message : f.view.Messages()) {
        if (message.find(": the rest goes ") != std::string::npos) fallbacks.push_back(message);
    }
    EXPECT_EQ(fallbacks,
              std::vector<std::string>{
                  "The Spectrum did not keep up at 57600 baud: the rest goes at 38400 baud"});
}

// Cancel while the PC waits for an answer: the send ends as cancelled, the port closed.
TEST_F(SnapshotLoadSend, CancelDuringAStretchEndsTheSend) {
    class TCancelWhenFast final : public ISendControl {
      public:
        explicit TCancelWhenFast(const TFakeLink& link) : link_(link) {}
        bool KeepGoing() override { return link_.speeds.size() % 2 == 0; }
        bool Pause(std::chrono::milliseconds) override { return KeepGoing(); }

      private:
        const TFakeLink& link_;
    } control(f.link);

    EXPECT_EQ(Send(control).end, TSendEnd::Stopped);
    EXPECT_EQ(f.link.speeds.size(), 2u);
    EXPECT_FALSE(f.link.open);
    EXPECT_EQ(f.view.Messages().back(), "Transfer cancelled");
}

}  // namespace

// A port that hands every byte on at once, as a pseudo-terminal or an adapter with a store
// the PC cannot see does, on a clock that moves only as the Spectrum takes the bytes: the
// bootstrap in the time the loader takes to answer, then each byte of the stream in 1 ms.
class TUnseenStoreLink final : public TFakeLink {
  public:
    static constexpr int kBootstrapMs = 1500;

    explicit TUnseenStoreLink(TFixedClock& clock) : clock_(clock) {}

    bool HandOver(std::uint8_t byte, std::chrono::milliseconds limit) override {
        if (answered_) Advance(1);
        return TFakeLink::HandOver(byte, limit);
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t maxCount) override {
        if (!answered_) Advance(kBootstrapMs);
        answered_ = true;
        return TFakeLink::Read(buffer, maxCount);
    }

  private:
    void Advance(int ms) {
        ms_ += ms;
        clock_.Set(0, 0, ms_ / 60000, ms_ / 1000 % 60, ms_ % 1000);
    }

    TFixedClock& clock_;
    int ms_ = 0;
    bool answered_ = false;
};

// The bootstrap's code and the loader's stream each log the rate the Spectrum took them at,
// though the PC handed them on far sooner.
TEST(SnapshotLoadSendRates, TheBootstrapAndTheStreamLogTheirRealRates) {
    TMachineSnapshot snapshot = SampleMachineSnapshot(TMachineModel::Spectrum48K);
    FillLikeAGame(snapshot, 3);
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    TRecordingView view;
    TFixedClock clock;
    TUnseenStoreLink link(clock);
    link.replies.push_back({spectrum::snapshot_loader::kREADY});
    TActivityLog log{view, clock};
    TTransferState state;
    TTransferContext context{state, log, link, {}};
    TCancelToken uninterrupted;

    ASSERT_EQ(
        SendSnapshotLoad(context, {"ttyUSB0", kRomBaud, 8192}, "game.sna", {}, load, uninterrupted)
            .end,
        TSendEnd::Completed);

    const std::vector<TOutgoingBlock> blocks = SnapshotSendBlocks(load);
    ASSERT_EQ(blocks.size(), 3u);
    const auto rate = [](std::size_t bytes, std::size_t ms) {
        return "Transfer completed (" +
               RateText(
                   static_cast<long double>(bytes) / (static_cast<long double>(ms) / 1000) / 1024,
                   ".") +
               "Kb/sec)";
    };
    std::vector<std::string> reports;
    for (const std::string& message : view.Messages()) {
        if (message.starts_with("Transfer completed")) reports.push_back(message);
    }
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1], rate(blocks[1].data.size(), TUnseenStoreLink::kBootstrapMs));
    EXPECT_EQ(reports[2], rate(load.packedBytes, blocks[2].data.size()));
}
