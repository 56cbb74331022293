/*
 * Runs PlayLoad, the Spectrum's side of a load, on its own thread against a TVirtualPort while the
 * test body opens the port's link as the PC with TPcEnd and writes into it. Each test sets
 * TLoadSettings before Start, writes, closes the PC end and reads the TLoadResult through Finish.
 * The checks cover how the load ended, whether it stopped early and exactly which bytes it kept.
 */
#include "play_load.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "byte_streams.h"
#include "pc_end.h"
#include "send.h"
#include "temp_dir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The Spectrum loads on a thread of its own while the test plays the PC.
class PlayLoadTest : public ::testing::Test {
  protected:
    // Declared before port because the link is made inside this directory; members are destroyed
    // in reverse order, so the port and its link go first.
    TTempDir dir;
    TVirtualPort port{dir.Path("ttyV")};
    TLoadSettings settings;

    PlayLoadTest() { settings.linger = seconds(30); }

    // The lambda reads settings on the load's thread, so they must be set before Start. A future
    // from std::async waits in its destructor, so a test that fails early still waits for the load
    // to finish.
    std::future<TLoadResult> Start(milliseconds timeout = seconds(10)) {
        return std::async(std::launch::async, [this, timeout] {
            return PlayLoad(port, settings, TDeadline::After(timeout));
        });
    }

    static TLoadResult Finish(std::future<TLoadResult>& load) {
        // EXPECT rather than ASSERT, so a late load is reported, and get still waits for it.
        EXPECT_EQ(load.wait_for(seconds(10)), std::future_status::ready);
        return load.get();
    }
};

TEST_F(PlayLoadTest, TakesTheHeaderThenExactlyItsLength) {
    const TBytes block = CodeStream(PatternBytes(3000, 13, 5), 32768);
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    const TBytes extra{1, 2, 3, 4, 5};
    // Write counts the five extra bytes too because the line holds them, yet the load keeps only
    // the block, since it stops at the length its header gives.
    EXPECT_EQ(pc.Write(Concat({block, extra}), {1, 8, 3, 250, 7}), block.size() + extra.size());
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_EQ(result.end, TEnd::Done);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.stream, block);
}

TEST_F(PlayLoadTest, TakesALoaderAndThenItsCodeBlock) {
    const TBytes loader(CodeAutoloader.begin(), CodeAutoloader.end());
    const TBytes code = CodeStream(PatternBytes(500, 13, 5), 40000);
    // Two blocks, so the load goes on past the autoloader to the code block.
    settings.blocks = 2;
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    pc.Write(Concat({loader, code}), {1});
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_EQ(result.end, TEnd::Done);
    EXPECT_EQ(result.stream, Concat({loader, code}));
}

TEST_F(PlayLoadTest, PausesBeforeABlockThenTakesItWhole) {
    const TBytes loader(CodeAutoloader.begin(), CodeAutoloader.end());
    const TBytes code = CodeStream(PatternBytes(60000, 13, 5), 40000);
    const TBytes stream = Concat({loader, code});
    settings.blocks = 2;
    // The code is far larger than the line holds, so during the 1.5 s pause before block 2 the
    // PC's writes stall.
    settings.pauseBefore[2] = milliseconds(1500);
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    // The loader goes; the code backs up in the line while the Spectrum pauses ...
    const std::size_t early = pc.Write(stream, {4096}, milliseconds(300));
    // More than the loader but less than the stream within 300 ms means the loader was taken and
    // the pause held back the rest.
    EXPECT_GT(early, loader.size());
    EXPECT_LT(early, stream.size()) << "the Spectrum took the code during its pause";
    // ... and goes whole once the pause is over.
    EXPECT_EQ(pc.Write(TBytes(stream.begin() + static_cast<std::ptrdiff_t>(early), stream.end()),
                       {4096}, seconds(5)),
              stream.size() - early);
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_EQ(result.end, TEnd::Done);
    EXPECT_EQ(result.stream, stream);
}

TEST_F(PlayLoadTest, ABlockWithNoDataEndsWithItsHeader) {
    const TBytes block = CodeStream({}, 0);
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    // Two stray bytes after a header with no data; the load must leave them.
    pc.Write(Concat({block, {9, 9}}));
    pc.Close();
    EXPECT_EQ(Finish(load).stream, block);
}

TEST_F(PlayLoadTest, WaitsThroughThePcOpeningAndClosingBeforeTheFirstByte) {
    const TBytes block = CodeStream(PatternBytes(20, 13, 5), 0);
    auto load = Start();
    { TPcEnd glance(port.LinkPath()); }
    std::this_thread::sleep_for(milliseconds(50));
    TPcEnd pc(port.LinkPath());
    pc.Write(block);
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_EQ(result.end, TEnd::Done);
    EXPECT_EQ(result.stream, block);
}

TEST_F(PlayLoadTest, ThePcClosingMidwayKeepsWhatCame) {
    const TBytes block = CodeStream(PatternBytes(1000, 13, 5), 0);
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    // 400 bytes, the header and part of the data, then the PC closes before the block is whole.
    pc.Write(TBytes(block.begin(), block.begin() + 400), {13});
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_EQ(result.end, TEnd::PeerClosed);
    EXPECT_EQ(result.stream, TBytes(block.begin(), block.begin() + 400));
}

TEST_F(PlayLoadTest, StopAfterStopsTakingBytesSoThePcsWritesBlock) {
    const TBytes block = CodeStream(PatternBytes(60000, 13, 5), 0);
    // The load stops reading after 100 bytes but keeps the port open, so the line fills, the 500
    // ms write ends short, and only the PC closing ends the load.
    settings.stopAfter = 100;
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    const std::size_t written = pc.Write(block, {64}, milliseconds(500));
    EXPECT_GT(written, 100u);
    EXPECT_LT(written, block.size()) << "the writes back up and block";
    EXPECT_EQ(load.wait_for(milliseconds(100)), std::future_status::timeout)
        << "the port stays open while the PC holds it";
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_EQ(result.end, TEnd::PeerClosed);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.stream, TBytes(block.begin(), block.begin() + 100));
}

TEST_F(PlayLoadTest, StopAfterInsideTheHeader) {
    // Four bytes falls inside the nine-byte header.
    settings.stopAfter = 4;
    auto load = Start();
    TPcEnd pc(port.LinkPath());
    pc.Write(CodeStream(PatternBytes(10, 13, 5), 0));
    pc.Close();
    const TLoadResult result = Finish(load);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.stream, (TBytes{3, 10, 0, 0}));
}

TEST_F(PlayLoadTest, TimesOutWithWhateverCame) {
    auto idle = Start(milliseconds(200));
    const TLoadResult nothing = Finish(idle);
    EXPECT_EQ(nothing.end, TEnd::TimedOut);
    EXPECT_TRUE(nothing.stream.empty());

    auto partial = Start(milliseconds(1000));
    TPcEnd pc(port.LinkPath());
    // A whole header and one more byte, with the PC left open, so the 1 s deadline rather than
    // PeerClosed ends the load, keeping all ten.
    pc.Write({3, 100, 0, 0, 0, 255, 255, 255, 255, 42});
    const TLoadResult cut = Finish(partial);
    EXPECT_EQ(cut.end, TEnd::TimedOut);
    EXPECT_EQ(cut.stream.size(), 10u);
}

}  // namespace
