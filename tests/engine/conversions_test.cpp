/*
 * Checks how RunConversions treats steps that throw: a side step's failure is logged and the run
 * goes on to the step that makes the main output, while a failure of that main step reaches the
 * caller. Each case sets a hand-made header and save format on a fresh TTransferState and passes a
 * TConversions whose four steps are, in order, BASIC listing, screen, headerless and tape. Steps
 * either throw TransferError or record their name, so a case can compare the steps that ran and
 * the lines logged.
 */
#include "conversions.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "fakes.h"

namespace {

// The message pointer is captured as it is, so it must outlive the step; the callers pass string
// literals.
TConversions::Step Failing(const char* message) {
    return [message](const std::string&, TSaveFormat) { throw TransferError(message); };
}

TEST(RunConversions, FailedSideFileIsLoggedAndTheMainOutputStillMade) {
    struct Case {
        const char* what;
        std::uint8_t header[9];
        TSaveFormat format;
        std::vector<std::string> ran;
        std::vector<std::string> logged;
    };
    // First header: type 0, 11 bytes at 23813 (0x5D05), so the listing step is tried. Second
    // header: type 3, 6912 bytes (0x1B00) at 16384 (0x4000), so the screen step is tried.
    const Case cases[] = {
        {"program saved as .tap",
         {0, 11, 0, 5, 93, 11, 0, 10, 0},
         TSaveFormat::Tap,
         {"tape"},
         {"Converting BASIC into text file", "listing failed", "Converting to Tape Format",
          "Conversion completed"}},
        {"screen saved as .hls",
         {3, 0, 27, 0, 64, 255, 255, 255, 255},
         TSaveFormat::Headerless,
         {"headerless"},
         {"Converting to SCR", "screen failed", "Converting to Headerless",
          "Conversion completed"}},
    };
    for (const Case& c : cases) {
        TEngineFixture f;
        TTransferState state;
        std::copy(std::begin(c.header), std::end(c.header), state.header.bytes.begin());
        state.saveFormat = c.format;
        std::vector<std::string> ran;
        auto record = [&ran](const char* what) {
            return [&ran, what](const std::string&, TSaveFormat) { ran.push_back(what); };
        };
        const TConversions conversions{Failing("listing failed"), Failing("screen failed"),
                                       record("headerless"), record("tape")};
        RunConversions(state, f.log, conversions);
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(f.view.Messages(), c.logged) << c.what;
        EXPECT_TRUE(f.view.selected.back()) << c.what;
    }
}

TEST(RunConversions, FailedMainOutputPropagates) {
    TEngineFixture f;
    TTransferState state;
    state.header.bytes = {3, 3, 0, 0, 128, 255, 255, 255, 255};
    state.saveFormat = TSaveFormat::Tzx;
    // Only the tape step is given. The header is type 3 with 3 bytes at 32768, not a 6912-byte
    // screen, so no side step is expected to be called.
    const TConversions conversions{{}, {}, {}, Failing("tape failed")};
    EXPECT_THROW(RunConversions(state, f.log, conversions), TransferError);
}

}  // namespace
