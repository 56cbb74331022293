#include "conversions.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "fakes.h"

namespace {

TConversions::Step Failing(const char* message) {
    return [message](TTransferState&, TActivityLog&) { throw TransferError(message); };
}

TEST(RunConversions, FailedSideFileIsLoggedAndTheMainOutputStillMade) {
    struct Case {
        const char* what;
        std::uint8_t header[9];
        bool tap, hls;
        std::vector<std::string> ran;
        const char* logged;
    };
    const Case cases[] = {
        {"program saved as .tap",
         {0, 11, 0, 5, 93, 11, 0, 10, 0},
         true,
         false,
         {"tape"},
         "listing failed"},
        {"screen saved as .hls",
         {3, 0, 27, 0, 64, 255, 255, 255, 255},
         false,
         true,
         {"headerless"},
         "screen failed"},
    };
    for (const Case& c : cases) {
        TEngineFixture f;
        TTransferState state;
        std::copy(std::begin(c.header), std::end(c.header), state.header.bytes.begin());
        state.isTap = c.tap;
        state.isHls = c.hls;
        std::vector<std::string> ran;
        auto record = [&ran](const char* what) {
            return [&ran, what](TTransferState&, TActivityLog&) { ran.push_back(what); };
        };
        const TConversions conversions{Failing("listing failed"), Failing("screen failed"),
                                       record("headerless"), record("tape")};
        RunConversions(state, f.log, conversions);
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(f.view.Messages(), std::vector<std::string>{c.logged}) << c.what;
        EXPECT_TRUE(f.view.selected.back()) << c.what;
    }
}

TEST(RunConversions, FailedMainOutputPropagates) {
    TEngineFixture f;
    TTransferState state;
    state.header.bytes = {3, 3, 0, 0, 128, 255, 255, 255, 255};
    state.isTzx = true;
    const TConversions conversions{{}, {}, {}, Failing("tape failed")};
    EXPECT_THROW(RunConversions(state, f.log, conversions), TransferError);
}

}  // namespace
