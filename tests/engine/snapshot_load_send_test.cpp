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
