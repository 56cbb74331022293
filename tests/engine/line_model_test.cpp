// The send's pacing over a simulated line: every adapter class, at both speeds the
// Interface 1 is measured at, for every kind of send.
#include "line_model.h"

#include <gtest/gtest.h>

#include "model_sends.h"

namespace {

struct TLineCase {
    TAdapterClass adapter;
    int baud;
    TModelSend kind;
};

std::string CaseName(const ::testing::TestParamInfo<TLineCase>& info) {
    const char* adapters[] = {"Exact", "ChipFifo", "PseudoTerminal"};
    const char* kinds[] = {"SingleFile", "ScreenBehindLoader", "TapeWithPauses"};
    return std::string(adapters[static_cast<int>(info.param.adapter)]) +
           std::to_string(info.param.baud) + kinds[static_cast<int>(info.param.kind)];
}

std::vector<TLineCase> AllCases() {
    std::vector<TLineCase> cases;
    for (TAdapterClass adapter :
         {TAdapterClass::ExactReport, TAdapterClass::ChipFifo, TAdapterClass::PseudoTerminal}) {
        for (int baud : {9600, 19200}) {
            for (TModelSend kind : {TModelSend::SingleFile, TModelSend::ScreenBehindLoader,
                                    TModelSend::TapeWithPauses}) {
                cases.push_back({adapter, baud, kind});
            }
        }
    }
    return cases;
}

class LineModelTest : public ::testing::TestWithParam<TLineCase> {};

TEST_P(LineModelTest, NothingIsLostAndThePaceIsKept) {
    const TLineCase& c = GetParam();
    const TModelSendResult result = SendOverLineModel(c.adapter, c.baud, c.kind);
    EXPECT_EQ(result.lastMessage.substr(0, 18), "Transfer completed") << result.lastMessage;
    EXPECT_EQ(result.lost, 0u);
    EXPECT_EQ(result.taken, result.sent);
    EXPECT_GE(result.paceKept, 0.9);
}

INSTANTIATE_TEST_SUITE_P(EveryClassSpeedAndKind, LineModelTest, ::testing::ValuesIn(AllCases()),
                         CaseName);

// BREAK in the middle of a tape's second block, after the loader's pause: the send ends
// with the reason, and what went before arrived whole.
TEST(LineModelStop, ASpectrumThatStopsMidBlockEndsTheSendSayingWhere) {
    const std::size_t block2 = 9 + 4000;
    for (TAdapterClass adapter : {TAdapterClass::ExactReport, TAdapterClass::ChipFifo}) {
        SCOPED_TRACE(AdapterClassName(adapter));
        TSpectrumScript script;
        script.stopAfter = block2 + 100;
        const TModelSendResult result =
            SendOverLineModel(adapter, 19200, TModelSend::TapeWithPauses, script);
        // A chip's FIFO and the Interface 1's store hold 257 bytes it reported gone.
        const std::size_t gone = adapter == TAdapterClass::ChipFifo ? 100 + 257 : 100;
        EXPECT_EQ(result.lastMessage, "The Spectrum took no byte for 1.1 s after byte " +
                                          std::to_string(gone) +
                                          " of 4009 of this block: it stopped loading, or "
                                          "BREAK was pressed");
        EXPECT_EQ(result.lost, 0u);
        EXPECT_EQ(result.taken, Bytes(result.sent.begin(), result.sent.begin() + block2 + 100));
    }
}

// The model itself: an adapter that runs ahead of CTS loses bytes, so the table above
// shows the pacing at work rather than a line that cannot lose.
TEST(LineModel, BytesHandedOverWithoutWaitingAreLostOnAnAdapterThatRunsAhead) {
    TLineModel line(TAdapterClass::ExactReport, 19200);
    line.Open({});
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(line.HandOver(static_cast<std::uint8_t>(i), {}));
    EXPECT_TRUE(line.AwaitSent(std::chrono::milliseconds(1000)));
    EXPECT_GT(line.Lost(), 0u);
    EXPECT_LT(line.Taken().size(), 100u);
}

}  // namespace
