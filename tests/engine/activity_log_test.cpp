/*
 * Checks the activity log through the recording view and fixed clock of TEngineFixture. It covers
 * line text with its date and time prefix, the selected flags and repaint count, the header dump,
 * percent text, keeping the progress bar within its range, and the transfer-rate report. Each test
 * builds its own fixture, and the rate cases build one per case, so no clock or view state carries
 * between them.
 */
#include "activity_log.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

TEST(ActivityLog, LineIsDateTimeAndMessage) {
    TEngineFixture f;
    f.log.LogMessage("Hello", true);
    f.log.LogMessage("Again", false);
    ASSERT_EQ(f.view.lines.size(), 2u);
    // The date and time prefix comes from the fixture's fixed clock.
    EXPECT_EQ(f.view.lines[0], "16/12/2026, 10:20:30 - Hello");
    EXPECT_EQ(f.view.selected, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.view.repaints, 2);
}

TEST(ActivityLog, HeaderDumpListsFieldsInOrder) {
    TEngineFixture f;
    TBlockHeader header;
    // Fields read low byte first: length 0x000B = 11, start 0x5D05 = 23813, parameter 1 11,
    // parameter 2 10.
    header.bytes = {0x00, 0x0B, 0x00, 0x05, 0x5D, 0x0B, 0x00, 0x0A, 0x00};
    f.log.LogHeader(header, "Get");
    EXPECT_EQ(f.view.Messages(), (std::vector<std::string>{
                                     "Block Type      : 0",
                                     "Start Address   : 23813",
                                     "Number of Bytes : 11",
                                     "Parameter 1     : 11",
                                     "Parameter 2     : 10",
                                     "Starting Transfer (Get)",
                                 }));
    EXPECT_EQ(f.view.selected, (std::vector<bool>{false, false, false, false, false, true}));
}

TEST(ActivityLog, PercentRoundsToEvenAndHoldsTheEnds) {
    struct Case {
        int position, maximum;
        const char* text;
    };
    // Halves round to even: 1/200 = 0.5 gives 0, 3/200 = 1.5 gives 2, 5/200 = 2.5 gives 2 and
    // 7/200 = 3.5 gives 4. A zero maximum shows 100%, and 1/65535 stays at 0%.
    const Case cases[] = {
        {1, 200, "0%"},  {3, 200, "2%"},         {5, 200, "2%"},   {7, 200, "4%"},
        {0, 6912, "0%"}, {6912, 6912, "100%"},   {1, 3, "33%"},    {2, 3, "67%"},
        {0, 0, "100%"},  {65535, 65535, "100%"}, {1, 65535, "0%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentText(c.position, c.maximum), c.text) << c.position << "/" << c.maximum;
    }
}

TEST(ActivityLog, ProgressIsHeldWithinTheBar) {
    TEngineFixture f;
    f.log.SetProgressMaximum(200);
    // Above the maximum the bar is held at 200; a negative value puts it at 0. With a maximum of 0
    // any step shows 100%.
    f.log.ProgressStep(500);
    EXPECT_EQ(f.view.position, 200);
    EXPECT_EQ(f.view.percent, "100%");
    f.log.ProgressStep(-3);
    EXPECT_EQ(f.view.position, 0);
    EXPECT_EQ(f.view.percent, "0%");
    f.log.SetProgressMaximum(0);
    f.log.ProgressStep(10);
    EXPECT_EQ(f.view.percent, "100%");
}

TEST(ActivityLog, RateText) {
    struct Case {
        long double rate;
        const char* separator;
        const char* text;
    };
    // Two decimals, rounded (1234.5678 gives 1234.57, 0.004 gives 0.00), with the given separator
    // in place of the point.
    const Case cases[] = {
        {2.25L, ".", "2.25"},         {2.25L, ",", "2,25"},  {0, ".", "0.00"},
        {1234.5678L, ".", "1234.57"}, {0.004L, ".", "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(RateText(c.rate, c.separator), c.text);
}

struct RateCase {
    int maximum;
    int startDay, startH, startM, startS, startMs;
    int endDay, endH, endM, endS, endMs;
    std::int64_t elapsed;
    const char* message;
};

TEST(ActivityLog, CompletionReportMeasuresTheRate) {
    // 6912 bytes in 3000 ms is 6912 / 1024 / 3 = 2.25 Kb per second. Zero elapsed time or a zero
    // maximum reports 0.00.
    const RateCase cases[] = {
        {6912, 0, 10, 0, 0, 0, 0, 10, 0, 3, 0, 3000, "Transfer completed (2.25Kb/sec)"},
        {6912, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, 0, "Transfer completed (0.00Kb/sec)"},
        // Across midnight: 23:59:59.000 to 00:00:02.000 the next day is 3 s, not negative.
        {6912, 5, 23, 59, 59, 0, 6, 0, 0, 2, 0, 3000, "Transfer completed (2.25Kb/sec)"},
        {0, 0, 10, 0, 0, 0, 0, 10, 0, 5, 0, 5000, "Transfer completed (0.00Kb/sec)"},
    };
    for (const RateCase& c : cases) {
        TEngineFixture f;
        TTransferState state;
        f.log.SetProgressMaximum(c.maximum);
        f.clock.Set(c.startDay, c.startH, c.startM, c.startS, c.startMs);
        f.log.StartClock(state);
        f.clock.Set(c.endDay, c.endH, c.endM, c.endS, c.endMs);
        f.log.CompletionReport(state);
        EXPECT_EQ(state.elapsedMs, c.elapsed);
        EXPECT_EQ(f.view.Messages().back(), c.message);
        EXPECT_TRUE(f.view.selected.back());
        // The completion report fills the bar to its maximum whatever was shown before.
        EXPECT_EQ(f.view.position, c.maximum);
        EXPECT_EQ(f.view.percent, "100%");
    }
}

TEST(ActivityLog, CompletionWithoutHeaderReportsZero) {
    TEngineFixture f;
    TTransferState state;
    state.rate = 99;
    f.clock.Set(0, 1, 0, 0, 0);
    f.log.StartClock(state);
    f.clock.Set(0, 1, 0, 1, 0);
    f.log.StopClock(state);
    // Passing false reports zero and resets the rate of 99 set above, even though one second
    // passed.
    f.log.ReportCompletion(state, false);
    EXPECT_EQ(state.rate, 0);
    EXPECT_EQ(f.view.Messages().back(), "Transfer completed (0.00Kb/sec)");
}

TEST(ActivityLog, UsesTheLocaleDecimalSeparator) {
    TEngineFixture f;
    // The separator comes from the clock, not from the log.
    f.clock.separator = ",";
    TTransferState state;
    f.log.SetProgressMaximum(6912);
    f.clock.Set(0, 10, 0, 0, 0);
    f.log.StartClock(state);
    f.clock.Set(0, 10, 0, 3, 0);
    f.log.CompletionReport(state);
    EXPECT_EQ(f.view.Messages().back(), "Transfer completed (2,25Kb/sec)");
}

}  // namespace
