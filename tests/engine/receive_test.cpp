/*
 * Drives the receive side of the engine through TEngineFixture's fake link, view and clock.
 * StartReceive opens the target file and the port and picks the save format from the extension.
 * Each PortRxChar call stands for one port event: it reads what the link has queued, first the
 * 9-byte header and then as many data bytes as the header announces. When the block is complete,
 * the receive closes the file and runs the conversions. AbortReceive ends a receive from outside,
 * and ReceiveBlock runs the same events as a job that waits on the port. Each loop case starts a
 * new receive on the fixture's one shared state.
 */
#include "receive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "byte_streams.h"
#include "fakes.h"
#include "temp_dir.h"

namespace {

// The header announces length data bytes; with length 6912 the stream is 6921 bytes. Both
// parameters default to 0xFFFF, as for a block with no BASIC parameters.
Bytes Stream(std::uint8_t type, std::uint16_t length, std::uint16_t start,
             std::uint16_t param1 = 0xFFFF, std::uint16_t param2 = 0xFFFF) {
    return BlockStream(type, start, param1, param2, PatternBytes(length, 7, 1));
}

class ReceiveTest : public ::testing::Test {
  protected:
    TEngineFixture f;
    TTransferState& state = f.state;
    TTransferContext& context = f.context;
    TLineSettings settings{"ttyUSB0", 19200, 4096};
    TTempDir dir;

    // Delivers the stream in events of the given sizes (the last size repeats).
    void Receive(const std::vector<std::uint8_t>& stream, std::vector<std::size_t> chunks) {
        // offset counts the stream bytes handed to the link so far; chunkIndex picks the size of
        // the next event.
        std::size_t offset = 0;
        std::size_t chunkIndex = 0;
        // The loop stops once the receive ends, so bytes after the block's end are never delivered
        // here.
        while (offset < stream.size() && state.receiving) {
            // The last event is clipped to what is left. Chunks {10, 6911} on a 6921-byte stream
            // give exactly two events.
            const std::size_t size = std::min(chunks[chunkIndex], stream.size() - offset);
            // The index stops at the last size, so chunks {2, 7, 3} give events of 2, 7, 3, 3, 3
            // and so on.
            if (chunkIndex + 1 < chunks.size()) ++chunkIndex;
            f.link.Deliver({stream.begin() + static_cast<long>(offset),
                            stream.begin() + static_cast<long>(offset + size)});
            offset += size;
            // PortRxChar is told the whole queue's size, so bytes left queued by an earlier event
            // are counted again.
            PortRxChar(context, f.link.incoming.size());
        }
    }
};

// Starting a receive writes no bytes yet. It logs the path and then the port name, and sets
// direction 1, where a send uses 2.
TEST_F(ReceiveTest, StartOpensFileAndPortAndLogs) {
    const std::string path = dir.Path("GAME.tap");
    StartReceive(context, settings, path);
    EXPECT_TRUE(state.receiving);
    EXPECT_EQ(state.direction, 1);
    EXPECT_EQ(state.saveFormat, TSaveFormat::Tap);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(f.link.settings.baudRate, 19200);
    EXPECT_EQ(f.link.settings.bufferSize, 4096);
    EXPECT_EQ(f.view.Messages(), (std::vector<std::string>{path, "Initializing ttyUSB0"}));
    EXPECT_EQ(f.view.percent, "0%");
}

TEST_F(ReceiveTest, ExtensionChoosesTheFormat) {
    struct Case {
        const char* name;
        TSaveFormat format;
    };
    using enum TSaveFormat;
    // Only .tap, .tzx and .hls select their own formats, in any letter case, and only the last
    // extension counts ("a.tap.snp" is a snapshot). Anything else, including no extension, .pzx
    // and .scr, falls to Snapshot.
    const Case cases[] = {
        {"GAME.tap", Tap},       {"game.TZX", Tzx},     {"x.hls", Headerless},
        {"x.snp", Snapshot},     {"x.dazov", Snapshot}, {"x", Snapshot},
        {"a.tap.snp", Snapshot}, {"my game.Tap", Tap},  {"tape.pzx", Snapshot},
        {"pic.scr", Snapshot},
    };
    for (const Case& c : cases) {
        StartReceive(context, settings, dir.Path(c.name));
        EXPECT_EQ(state.saveFormat, c.format) << c.name;
        // The flag is cleared by hand so the next case can start a new receive on the same state.
        state.receiving = false;
    }
}

TEST_F(ReceiveTest, AnyChunkingGivesTheSameFile) {
    // Some cases split the header: {8, 2, ...} splits it inside, {9, 1} ends an event exactly at
    // the header, and {1} feeds it byte by byte. The result must not depend on the split.
    const std::vector<std::vector<std::size_t>> chunkings = {
        {100000}, {1}, {2, 7, 3}, {9, 1}, {8, 2, 5000}, {4, 4, 4, 4}, {10, 6911},
    };
    const std::vector<std::uint8_t> stream = Stream(3, 6912, 16384);
    for (const auto& chunks : chunkings) {
        const std::string path = dir.Path("pic.snp");
        StartReceive(context, settings, path);
        Receive(stream, chunks);
        EXPECT_FALSE(state.receiving);
        EXPECT_EQ(ReadBytes(path), stream) << "first chunk " << chunks[0];
        // Progress counts data bytes only: 6912 here, not the 6921 bytes that include the header.
        EXPECT_EQ(f.view.maximum, 6912);
        EXPECT_EQ(f.view.position, 6912);
        EXPECT_EQ(f.view.percent, "100%");
    }
}

TEST_F(ReceiveTest, SurplusBytesAreDropped) {
    // The block is 9 + 256 bytes; the 5 extra bytes arrive in the same event and must not reach
    // the file.
    std::vector<std::uint8_t> stream = Stream(3, 256, 32768);
    const std::vector<std::uint8_t> block = stream;
    stream.insert(stream.end(), {1, 2, 3, 4, 5});
    const std::string path = dir.Path("code.snp");
    StartReceive(context, settings, path);
    f.link.Deliver(stream);
    PortRxChar(context, stream.size());
    EXPECT_EQ(ReadBytes(path), block);
    EXPECT_FALSE(state.receiving);
    // Events after completion read nothing: the bytes stay queued for the next receive.
    f.link.Deliver({9});
    PortRxChar(context, 1);
    EXPECT_EQ(ReadBytes(path), block);
    // One byte is queued, so the 5 surplus bytes were taken off the link with the block. The later
    // byte was left alone.
    EXPECT_EQ(f.link.incoming.size(), 1u);
}

TEST_F(ReceiveTest, LengthZeroCompletesWithItsHeader) {
    const std::vector<std::uint8_t> stream = Stream(3, 0, 32768);
    const std::string path = dir.Path("empty.snp");
    // The clock is set once and never moved, so no time passes and the rate line reads 0.00.
    f.clock.Set(0, 12, 0, 0, 0);
    StartReceive(context, settings, path);
    // A zero length means the block ends with its 9th byte, and the header alone is written.
    Receive(stream, {1});
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(ReadBytes(path), stream);
    EXPECT_EQ(f.view.Messages().back(), "Transfer completed (0.00Kb/sec)");
}

TEST_F(ReceiveTest, LargestBlock) {
    // 65535 is the largest count a 16-bit length can announce.
    const std::vector<std::uint8_t> stream = Stream(3, 65535, 0);
    const std::string path = dir.Path("big.snp");
    StartReceive(context, settings, path);
    // 65544 bytes in events of 4093 make 16 full events and a final one of 56.
    Receive(stream, {4093});
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(ReadBytes(path).size(), 9u + 65535u);
}

TEST_F(ReceiveTest, LogsHeaderThenRate) {
    const std::vector<std::uint8_t> stream = Stream(3, 6912, 16384);
    StartReceive(context, settings, dir.Path("pic.snp"));
    f.clock.Set(0, 10, 0, 0, 0);
    // Events of 5 bytes split the header 5 + 4, so the header lines must wait for the second
    // event.
    Receive(stream, {5});  // the header arrives split across two events
    const auto messages = f.view.Messages();
    ASSERT_EQ(messages.size(), 9u);
    EXPECT_EQ(messages[2], "Block Type      : 3");
    EXPECT_EQ(messages[3], "Start Address   : 16384");
    EXPECT_EQ(messages[4], "Number of Bytes : 6912");
    EXPECT_EQ(messages[7], "Starting Transfer (Get)");
    EXPECT_EQ(messages[8], "Transfer completed (0.00Kb/sec)");
}

TEST_F(ReceiveTest, IgnoredEvents) {
    const std::string path = dir.Path("x.snp");
    f.link.Deliver({1, 2, 3});
    // With no receive open, the three queued bytes must stay on the link.
    PortRxChar(context, 3);  // no receive open
    StartReceive(context, settings, path);
    // An event that reports zero bytes reads nothing.
    PortRxChar(context, 0);
    EXPECT_EQ(f.link.incoming.size(), 3u);
    // Direction 2 marks a send, so the receive ignores the event even though receiving is set.
    state.direction = 2;
    PortRxChar(context, 3);
    EXPECT_EQ(f.link.incoming.size(), 3u);
    EXPECT_TRUE(ReadBytes(path).empty());
}

TEST_F(ReceiveTest, ConversionsRunInOrderWhenTheirConditionsHold) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        std::vector<std::string> expected;
    };
    // Type 0 runs the BASIC step. Type 3 with 6912 bytes at 16384 runs the screen step. Then the
    // extension adds tape for .tap and .tzx, headerless for .hls, and nothing for a snapshot. Code
    // at 32768 is not a screen, and type 1 runs only its format step.
    const Case cases[] = {
        {"prog.tap", Stream(0, 11, 23813, 11, 10), {"basic", "tape"}},
        {"pic.hls", Stream(3, 6912, 16384), {"screen", "headerless"}},
        {"pic.tzx", Stream(3, 6912, 16384), {"screen", "tape"}},
        {"code.snp", Stream(3, 6912, 32768), {}},
        {"prog.snp", Stream(0, 0, 23813, 0, 0), {"basic"}},
        {"arr.TZX", Stream(1, 5, 0), {"tape"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ran;
        // The recorder checks the state at the moment each step is called: the file is already
        // closed and the receive already over.
        auto record = [this, &ran](const char* what) {
            return [this, &ran, what](const std::string& saved, TSaveFormat) {
                EXPECT_EQ(saved, state.fileName);
                EXPECT_FALSE(state.receiving);
                EXPECT_FALSE(state.transferFile.IsOpen());
                ran.push_back(what);
            };
        };
        context.conversions = {record("basic"), record("screen"), record("headerless"),
                               record("tape")};
        StartReceive(context, settings, dir.Path(c.name));
        Receive(c.stream, {1000});
        EXPECT_EQ(ran, c.expected) << c.name;
    }
}

TEST_F(ReceiveTest, FileThatCannotBeCreatedLeavesReceiveClosed) {
    // The parent folder does not exist, so the file cannot be created. The port must then never be
    // opened, although direction is already set to 1.
    EXPECT_THROW(StartReceive(context, settings, dir.Path("missing/x.snp")), TransferError);
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(state.direction, 1);
    EXPECT_EQ(f.link.opens, 0);
}

TEST_F(ReceiveTest, PortThatFailsToOpenClosesTheFile) {
    f.link.openError = "Unable to open com port (win error code: 2)";
    try {
        StartReceive(context, settings, dir.Path("x.snp"));
        FAIL() << "no error";
    } catch (const TransferError& error) {
        // The port's message reaches the caller unchanged, and the file opened before it is closed
        // again.
        EXPECT_STREQ(error.what(), "Unable to open com port (win error code: 2)");
    }
    EXPECT_FALSE(state.receiving);
    EXPECT_FALSE(state.transferFile.IsOpen());
}

// However a Get File ends before its first byte, the file the user chose to replace keeps
// its content and a file it created is gone again.
TEST_F(ReceiveTest, GetFileThatTakesNoByteLeavesTheFolderAsItWas) {
    // The third ending is modelled by destroying the whole fixture, as a program that ends
    // mid-receive would.
    enum class End { kPortFailsToOpen, kPortFailsLater, kWindowClosed };
    const Bytes older = PatternBytes(100, 3, 5);
    for (const bool existing : {false, true}) {
        for (const End end : {End::kPortFailsToOpen, End::kPortFailsLater, End::kWindowClosed}) {
            const std::string label =
                (existing ? "existing, end " : "new, end ") + std::to_string(static_cast<int>(end));
            const std::string path = dir.Path("game.tap");
            if (existing) WriteBytes(path, older);
            // Each case gets its own fixture, so that resetting it frees that case's state without
            // touching the test's own fixture.
            auto engine = std::make_unique<TEngineFixture>();
            if (end == End::kPortFailsToOpen) engine->link.openError = "Unable to open com port";
            try {
                StartReceive(engine->context, settings, path);
            } catch (const TransferError&) {
                EXPECT_EQ(end, End::kPortFailsToOpen) << label;
            }
            if (end != End::kPortFailsToOpen) {
                // The file exists right after the start, yet an existing file keeps its old
                // content until a byte arrives.
                EXPECT_TRUE(std::filesystem::exists(path)) << "opened at once, " << label;
            }
            if (end == End::kPortFailsLater)
                AbortReceive(engine->context, "The device was removed");
            engine.reset();  // closing the window ends the program and frees the state
            if (existing) {
                EXPECT_EQ(ReadBytes(path), older) << label;
            } else {
                EXPECT_FALSE(std::filesystem::exists(path)) << label;
            }
            // Removing the file lets the next case choose between a new and an existing one again.
            std::filesystem::remove(path);
        }
    }
}

// A replaced file is emptied only by the first byte received. Until then its 100 old bytes remain,
// and bytes already taken survive an abort.
TEST_F(ReceiveTest, FirstByteEmptiesTheFileBeingReplaced) {
    const std::string path = dir.Path("game.snp");
    WriteBytes(path, PatternBytes(100, 3, 5));
    StartReceive(context, settings, path);
    EXPECT_EQ(ReadBytes(path).size(), 100u);
    f.link.Deliver({3, 0, 1});
    PortRxChar(context, 3);
    EXPECT_EQ(ReadBytes(path), (Bytes{3, 0, 1}));
    AbortReceive(context, "The device was removed");
    EXPECT_EQ(ReadBytes(path), (Bytes{3, 0, 1}));
}

TEST_F(ReceiveTest, FailuresInsideTheEventEndTheReceiveAndKeepTheBytes) {
    // A read error after 20 bytes arrived.
    const std::vector<std::uint8_t> stream = Stream(3, 100, 32768);
    const std::string path = dir.Path("x.snp");
    StartReceive(context, settings, path);
    f.link.Deliver({stream.begin(), stream.begin() + 20});
    PortRxChar(context, 20);
    // Setting readError makes the next read from the fake link fail.
    f.link.readError = "ReadFile function failed (win error code: 5)";
    PortRxChar(context, 5);
    EXPECT_FALSE(state.receiving);
    EXPECT_FALSE(state.transferFile.IsOpen());
    EXPECT_EQ(f.view.Messages().back(), "ReadFile function failed (win error code: 5)");
    // The error line is the last one logged and is shown selected; the 20 bytes already written
    // stay in the file.
    EXPECT_TRUE(f.view.selected.back());
    EXPECT_EQ(ReadBytes(path), std::vector<std::uint8_t>(stream.begin(), stream.begin() + 20));
}

TEST_F(ReceiveTest, AbortFromThePortEndsTheReceive) {
    const std::string path = dir.Path("x.snp");
    StartReceive(context, settings, path);
    f.link.Deliver({3, 0, 1});
    PortRxChar(context, 3);
    AbortReceive(context, "The device was removed");
    EXPECT_FALSE(state.receiving);
    EXPECT_FALSE(state.transferFile.IsOpen());
    EXPECT_EQ(f.view.Messages().back(), "The device was removed");
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{3, 0, 1}));
    const std::size_t lines = f.view.lines.size();
    // A second abort, with no receive open, must log nothing.
    AbortReceive(context, "again");  // no receive open: nothing to say
    EXPECT_EQ(f.view.lines.size(), lines);
}

TEST_F(ReceiveTest, WriteFailureEndsTheReceive) {
    // Every write to /dev/full fails for lack of space, so the first data write ends the receive.
    // The message logged names the file.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    StartReceive(context, settings, "/dev/full");
    f.link.Deliver({3, 0, 0});
    PortRxChar(context, 3);
    EXPECT_FALSE(state.receiving);
    EXPECT_NE(f.view.Messages().back().find("/dev/full"), std::string::npos);
}

TEST_F(ReceiveTest, ConversionFailureIsLogged) {
    // The tape step runs because of the .tap extension. Its failure comes after the receive has
    // completed, so the file keeps the whole stream.
    context.conversions.tape = [](const std::string&, TSaveFormat) {
        throw TransferError("Cannot create file \"x.tap.$$$\": Permission denied");
    };
    const std::string path = dir.Path("x.tap");
    const std::vector<std::uint8_t> stream = Stream(3, 3, 32768);
    StartReceive(context, settings, path);
    Receive(stream, {100});
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(f.view.Messages().back(), "Cannot create file \"x.tap.$$$\": Permission denied");
    EXPECT_EQ(ReadBytes(path), stream);
}

// The step says what it took and how the block ended; kept bytes stay on the port.
TEST_F(ReceiveTest, StepReportsTheBytesTakenAndTheBlockEnd) {
    // 9 header bytes plus 3 data bytes: 12 in all. Two more bytes follow in the same event, making
    // 14.
    const std::vector<std::uint8_t> stream = Stream(3, 3, 32768);
    for (const TAfterBlock after : {TAfterBlock::Keep, TAfterBlock::Drop}) {
        StartReceive(context, settings, dir.Path("x.snp"));
        std::vector<std::uint8_t> event = stream;
        event.insert(event.end(), {7, 8});
        f.link.Deliver(event);
        // Being told only 4 bytes, the step takes exactly 4, and the block stays open.
        const TReceiveStep first = PortRxChar(context, 4, after);
        EXPECT_EQ(first.taken, 4u);
        EXPECT_EQ(first.end, TBlockEnd::Open);
        // Only the header tells how many data bytes follow.
        EXPECT_EQ(BytesStillNeeded(state), 5u);
        std::size_t taken = first.taken;
        TReceiveStep step;
        while (step.end == TBlockEnd::Open) {
            // Each later call is offered everything left in the event. Keep stops at the 12th
            // byte, leaving the 2 extra bytes on the port; Drop takes them as well, 14 in all.
            step = PortRxChar(context, event.size() - taken, after);
            ASSERT_GT(step.taken, 0u);
            taken += step.taken;
        }
        const bool keep = after == TAfterBlock::Keep;
        EXPECT_EQ(taken, keep ? stream.size() : event.size());
        EXPECT_EQ(step.end, TBlockEnd::Completed);
        EXPECT_EQ(f.link.incoming.size(), keep ? 2u : 0u);
        EXPECT_EQ(ReadBytes(dir.Path("x.snp")), stream);
        // The kept bytes are cleared so the Drop case starts with an empty link.
        f.link.incoming.clear();
    }
}

}  // namespace

#include "port_rules.h"

namespace {

// The receive as a job: it waits on the port and takes each batch as an event until the
// block ends, and says how it ended, with the block's header and the file written.
TEST_F(ReceiveTest, ReceiveBlockRunsToTheBlocksEndAndLeavesOrKeepsWhatFollows) {
    // 9 + 300 = 309 bytes make up the block; the 5 bytes in next follow it on the line.
    const Bytes stream = Stream(3, 300, 32768);
    const Bytes next{1, 2, 3, 4, 5};
    for (const TAfterBlock after : {TAfterBlock::Drop, TAfterBlock::Keep}) {
        const std::string path = dir.Path(after == TAfterBlock::Drop ? "drop.snp" : "keep.snp");
        f.link.incoming.clear();
        // Everything is queued before the receive starts, so the first event already sees the
        // block and what follows it.
        f.link.Deliver(Concat({stream, next}));
        StartReceive(context, settings, path);
        TCancelToken cancel;
        // Events of at most 7 bytes are taken until the block ends; the outcome carries the header
        // read, the path and the count of bytes including the header.
        const TReceiveOutcome outcome = ReceiveBlock(context, 7, cancel, after);
        EXPECT_EQ(outcome.end, TReceiveEnd::Completed);
        EXPECT_EQ(outcome.path, path);
        EXPECT_EQ(outcome.header.Length(), 300);
        EXPECT_EQ(outcome.header.Start(), 32768);
        EXPECT_EQ(outcome.byteCount, 309);
        EXPECT_EQ(ReadBytes(path), stream);
        EXPECT_FALSE(state.receiving);
        EXPECT_TRUE(f.link.open) << "the port stays open for the next receive";
        // In events of 7 bytes the last of the block (309 = 44 * 7 + 1) comes with the 5
        // that follow, which are dropped with it unless kept.
        const Bytes left(f.link.incoming.begin(), f.link.incoming.end());
        EXPECT_EQ(left, after == TAfterBlock::Keep ? next : Bytes{});
    }
}

TEST_F(ReceiveTest, ReceiveBlockStopsAsAskedOrWhenTheLineIsQuiet) {
    using namespace std::chrono_literals;
    // StopWaiting ends the receive only while nothing has arrived. Once bytes have come, it leaves
    // the wait to end as Quiet. Cancel ends the wait as Stopped but leaves the receive open for
    // the caller.
    enum class Ask { Nothing, StopWaiting, Cancel };
    const struct {
        const char* name;
        Bytes before;  // what has come when the receive is asked
        Ask ask;
        TReceiveEnd end;
        bool receiving;  // still open afterwards, for the caller to end
        std::string lastLine;
    } cases[] = {
        {"stop waiting", {}, Ask::StopWaiting, TReceiveEnd::Stopped, false, "Get File stopped"},
        {"stop waiting after bytes", {3, 0}, Ask::StopWaiting, TReceiveEnd::Quiet, true, ""},
        {"cancel", {3, 0}, Ask::Cancel, TReceiveEnd::Stopped, true, ""},
        {"quiet", {}, Ask::Nothing, TReceiveEnd::Quiet, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path(std::string(c.name) + ".snp");
        f.link.Deliver(c.before);
        StartReceive(context, settings, path);
        TCancelToken cancel;
        // What came before the question is taken first.
        if (!c.before.empty()) {
            // A zero wait takes what is already queued and returns at once as Quiet.
            EXPECT_EQ(ReceiveBlock(context, 4096, cancel, TAfterBlock::Drop, 0ms).end,
                      TReceiveEnd::Quiet);
        }
        if (c.ask == Ask::StopWaiting) cancel.StopWaiting();
        if (c.ask == Ask::Cancel) cancel.Cancel();
        const TReceiveOutcome outcome =
            ReceiveBlock(context, 4096, cancel, TAfterBlock::Drop, 20ms);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.byteCount, static_cast<std::int32_t>(c.before.size()));
        EXPECT_EQ(state.receiving, c.receiving);
        if (!c.lastLine.empty()) {
            EXPECT_EQ(f.view.Messages().back(), c.lastLine);
        }
        // The file is on disk exactly while the receive is open. A receive stopped before any byte
        // removes the file it created.
        EXPECT_EQ(std::filesystem::exists(path), c.receiving) << "the folder as it was";
        // This closes the receives left open; for a closed one it does nothing.
        AbortReceive(context, "ended by the test");
    }
}

// ClosePortIfIdle closes the link only when neither a receive nor a send is running, and it
// returns whether it closed it.
TEST(PortRules, ClosePortOnlyWhenIdle) {
    TTransferState state;
    TFakeLink link;
    link.open = true;
    state.receiving = true;
    EXPECT_FALSE(ClosePortIfIdle(state, link));
    EXPECT_TRUE(link.open);
    state.receiving = false;
    state.sending = true;
    EXPECT_FALSE(ClosePortIfIdle(state, link));
    state.sending = false;
    EXPECT_TRUE(ClosePortIfIdle(state, link));
    EXPECT_FALSE(link.open);
}

}  // namespace
