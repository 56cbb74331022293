/*
 * Checks how tape blocks become the rows a user picks from. The tape header is mapped to the
 * 9-byte header InterfaceHeaderFromTape gives, and names are made readable. TapeRows pairs each
 * header block with the data block after it, and gives every row its kind, length, start,
 * autostart line, whether it can be sent, whether it is ticked and, if not, why. Blocks are built
 * by hand with Standard and Other, and TRowView flattens each row so that a whole list compares in
 * one EXPECT_EQ. CodeFollows is checked on rows, and a round trip through the reader shows that
 * received blocks map back byte for byte.
 */
#include "tape_rows.h"

#include <gtest/gtest.h>

#include "receive_fixture.h"
#include "tape_builders.h"
#include "tape_header.h"

namespace {

using Header = std::array<std::uint8_t, 9>;

// Turns the bytes TapeHeaderData builds into a TTapeHeader, so a test can write a header by its
// fields.
TTapeHeader TapeHeader(std::uint8_t type, const std::string& name, std::uint16_t length,
                       std::uint16_t parameter1, std::uint16_t parameter2) {
    const Bytes data = TapeHeaderData(type, name, length, parameter1, parameter2);
    TTapeHeader header;
    std::copy(data.begin(), data.end(), header.begin());
    return header;
}

TEST(TapeHeaderMapping, GivesTheHeaderLoadStarBExpects) {
    struct Case {
        const char* what;
        TTapeHeader tape;
        Header expected;
    };
    // Words are little-endian after the type byte. For code, 4000 = 0x0FA0 gives A0 0F and 25000 =
    // 0x61A8 gives A8 61, then four FF bytes. A program has 0x05 0x5D at bytes 3 and 4, parameter
    // 2 (100) at bytes 5 and 6 and its LINE at bytes 7 and 8, with 32768 (00 80) meaning no LINE.
    // An array keeps only the high byte of parameter 1 (0x81, 0xC2) among FF bytes.
    const Case cases[] = {
        {"program with LINE 10",
         TapeHeader(0, "loader", 120, 10, 100),
         {0, 120, 0, 0x05, 0x5D, 100, 0, 10, 0}},
        {"program without LINE",
         TapeHeader(0, "loader", 120, 32768, 120),
         {0, 120, 0, 0x05, 0x5D, 120, 0, 0, 0x80}},
        {"code",
         TapeHeader(3, "game", 4000, 25000, 32768),
         {3, 0xA0, 0x0F, 0xA8, 0x61, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"screen",
         TapeHeader(3, "pic", 6912, 16384, 32768),
         {3, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"number array a()",
         TapeHeader(1, "nums", 18, 0x8100, 32768),
         {1, 18, 0, 0xFF, 0xFF, 0x81, 0xFF, 0xFF, 0xFF}},
        {"character array b$()",
         TapeHeader(2, "text", 7, 0xC200, 32768),
         {2, 7, 0, 0xFF, 0xFF, 0xC2, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceHeaderFromTape(c.tape).bytes, c.expected) << c.what;
    }
    // BytesHeaderAt builds a code header from a start and a length alone: 300 = 0x012C and 40000 =
    // 0x9C40.
    EXPECT_EQ(BytesHeaderAt(40000, 300).bytes,
              (Header{3, 0x2C, 0x01, 0x40, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(TapeHeaderMapping, NamesAreTextWithoutTheirPadding) {
    EXPECT_EQ(TapeHeaderName(TapeHeader(3, "Jet Set", 1, 0, 0)), "Jet Set");
    EXPECT_EQ(TapeHeaderName(TapeHeader(3, "", 1, 0, 0)), "");
    // Name bytes start at index 1, so odd[2] and odd[3] overwrite "b" and the first space. Both
    // 127 and 0x90 show as '?', and the space that remains inside the name is kept.
    TTapeHeader odd = TapeHeader(3, "ab  cd", 1, 0, 0);
    odd[2] = 127;
    odd[3] = 0x90;
    EXPECT_EQ(TapeHeaderName(odd), "a?? cd");
}

// A block of the reader's list at the ROM's speed; its checksum holds unless told.
TTapeBlock Standard(std::uint8_t flag, const Bytes& data, bool checksumHolds = true) {
    TTapeBlock block;
    block.blockName = "Standard speed data";
    block.flag = flag;
    block.data = data;
    block.checksumHolds = checksumHolds;
    return block;
}
// Starts from a good standard block with flag 255 and swaps in the kind and name, so only those
// differ; data defaults to none, as for sound.
TTapeBlock Other(TTapeBlockKind kind, const std::string& name, const Bytes& data = {}) {
    TTapeBlock block = Standard(255, data);
    block.kind = kind;
    block.blockName = name;
    return block;
}

// What a row shows and whether it goes; the header and data are checked where they matter.
struct TRowView {
    std::string kind;
    std::string name;
    std::size_t length;
    std::optional<std::uint16_t> start;
    std::optional<std::uint16_t> line;
    bool sendable;
    bool needsStart;
    bool ticked;
    std::string reason;
    // Defaulted equality compares every field, and the printer below lets gtest show both rows in
    // full when a list differs.
    bool operator==(const TRowView&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TRowView& r) {
    return out << r.kind << " '" << r.name << "' " << r.length << " start "
               << (r.start ? std::to_string(*r.start) : "-") << " line "
               << (r.line ? std::to_string(*r.line) : "-") << " sendable " << r.sendable
               << " needsStart " << r.needsStart << " ticked " << r.ticked << " '" << r.reason
               << "'";
}
std::vector<TRowView> Views(const std::vector<TTapeRow>& rows) {
    std::vector<TRowView> views;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TTapeRow& r = rows[i];
        // Rows must be numbered from 1 in list order; checking it here makes every case cover it.
        EXPECT_EQ(r.number, static_cast<int>(i) + 1);
        views.push_back({r.kind, r.name, r.length, r.startAddress, r.autostartLine, r.sendable,
                         r.needsStartAddress, r.tickedByDefault, r.reason});
    }
    return views;
}

const Bytes kCode{1, 2, 3};
const Bytes kCodeHeader = TapeHeaderData(3, "game", 3, 32768, 32768);

TEST(TapeRows, PairsHeadersWithTheirDataAndSaysWhyTheRestIsNotTicked) {
    using K = TTapeBlockKind;
    const std::string noData = "its data block is missing";
    const std::string noHeader = "no header: a machine-code loader reads it";
    const std::string ownLoader = "not at the ROM's speed: only the tape's own loader reads it";
    struct Case {
        const char* what;
        std::vector<TTapeBlock> blocks;
        std::vector<TRowView> rows;
    };
    // A row takes its header's place, so a Pure tone between a header and its data does not break
    // the pair and its row comes after the Bytes row. A data block that its header refuses, for a
    // bad checksum or 2 bytes against 3, still gets its own Headerless row. A header that is
    // followed by another header, by turbo data or by nothing has no data. 70000 bytes are more
    // than a 16-bit length can hold.
    const Case cases[] = {
        {"a standard loader, screen and code",
         {Standard(0, TapeHeaderData(0, "loader", 4, 10, 4)), Standard(255, {0, 10, 0, 0}),
          Standard(0, TapeHeaderData(3, "pic", 6912, 16384, 32768)), Standard(255, Bytes(6912, 0)),
          Standard(0, kCodeHeader), Standard(255, kCode)},
         {{"Program", "loader", 4, {}, 10, true, false, true, ""},
          {"Screen", "pic", 6912, 16384, {}, true, false, true, ""},
          {"Bytes", "game", 3, 32768, {}, true, false, true, ""}}},
        {"arrays, and a program without LINE",
         {Standard(0, TapeHeaderData(1, "n", 2, 0x8100, 32768)), Standard(255, {5, 6}),
          Standard(0, TapeHeaderData(2, "c", 1, 0xC300, 32768)), Standard(255, {7}),
          Standard(0, TapeHeaderData(0, "p", 0, 32768, 0)), Standard(255, {})},
         {{"Number array", "n", 2, {}, {}, true, false, true, ""},
          {"Character array", "c", 1, {}, {}, true, false, true, ""},
          {"Program", "p", 0, {}, {}, true, false, true, ""}}},
        {"headerless data, and sound between a header and its data",
         {Standard(255, {9, 9}), Standard(0, kCodeHeader), Other(K::SoundOnly, "Pure tone"),
          Standard(255, kCode)},
         {{"Headerless", "", 2, {}, {}, true, true, false, noHeader},
          {"Bytes", "game", 3, 32768, {}, true, false, true, ""},
          {"Pure tone", "", 0, {}, {}, false, false, false, "sound only: no bytes to send"}}},
        {"bad checksums",
         {Standard(0, kCodeHeader), Standard(255, kCode, false), Standard(0, kCodeHeader, false)},
         {{"Bytes", "game", 3, 32768, {}, false, false, false, "its data block has a bad checksum"},
          {"Headerless", "", 3, {}, {}, true, true, false, "bad checksum"},
          {"Headerless", "", 17, {}, {}, true, true, false, "bad checksum"}}},
        {"a length that disagrees, and a header with no data after it",
         {Standard(0, kCodeHeader), Standard(255, {1, 2}), Standard(0, kCodeHeader),
          Standard(0, kCodeHeader), Standard(255, kCode), Standard(0, kCodeHeader)},
         {{"Bytes",
           "game",
           3,
           32768,
           {},
           false,
           false,
           false,
           "its data block holds 2 bytes, not 3"},
          {"Headerless", "", 2, {}, {}, true, true, false, noHeader},
          {"Bytes", "game", 3, 32768, {}, false, false, false, noData},
          {"Bytes", "game", 3, 32768, {}, true, false, true, ""},
          {"Bytes", "game", 3, 32768, {}, false, false, false, noData}}},
        {"blocks for the tape's own loader",
         {Standard(0, kCodeHeader), Other(K::TurboSpeed, "Turbo speed data", kCode),
          Other(K::PureData, "Pure data", {4}), Standard(0x42, Bytes(70000, 0))},
         {{"Bytes", "game", 3, 32768, {}, false, false, false, noData},
          {"Turbo speed data", "", 3, {}, {}, false, false, false, ownLoader},
          {"Pure data", "", 1, {}, {}, false, false, false, ownLoader},
          {"Headerless",
           "",
           70000,
           {},
           {},
           false,
           false,
           false,
           "longer than one block can carry"}}},
    };
    // The reader is bypassed: blocks go straight into a TTapeImage, so only TapeRows is under
    // test.
    for (const Case& c : cases) {
        TTapeImage tape;
        tape.blocks = c.blocks;
        EXPECT_EQ(Views(TapeRows(tape)), c.rows) << c.what;
    }
}

TEST(TapeRows, SendableRowsCarryTheHeaderAndTheDataToSend) {
    TTapeImage tape;
    // Flag 7 is not the header flag 0, so {4, 5} becomes a headerless row. The header sends length
    // 3 and start 32768 (0x8000, bytes 0 and 0x80).
    tape.blocks = {Standard(0, kCodeHeader), Standard(255, kCode), Standard(7, {4, 5})};
    const std::vector<TTapeRow> rows = TapeRows(tape);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].header.bytes, (Header{3, 3, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(rows[0].data, kCode);
    EXPECT_EQ(rows[1].data, (Bytes{4, 5}));
}

TEST(TapeRows, CodeFollowsWhenALaterRowCarriesBytesOtherThanAProgram) {
    TTapeImage tape;
    // Rows are a (0), the tone (1), b (2) and the turbo block (3). From rows 0 and 2 the turbo row
    // carries bytes, even though it cannot be sent. Programs and sound do not count, so once the
    // turbo block is popped, row 0 is followed only by a tone and a program.
    tape.blocks = {Standard(0, TapeHeaderData(0, "a", 1, 10, 1)),
                   Standard(255, {1}),
                   Other(TTapeBlockKind::SoundOnly, "Pure tone"),
                   Standard(0, TapeHeaderData(0, "b", 1, 10, 1)),
                   Standard(255, {1}),
                   Other(TTapeBlockKind::TurboSpeed, "Turbo speed data", {1})};
    const std::vector<TTapeRow> rows = TapeRows(tape);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(CodeFollows(rows, 0));
    EXPECT_TRUE(CodeFollows(rows, 2));
    EXPECT_FALSE(CodeFollows(rows, 3));
    tape.blocks.pop_back();
    EXPECT_FALSE(CodeFollows(TapeRows(tape), 0));
}

// A block received from the Spectrum and saved as a tape image comes back, through the
// reader and the mapping, as exactly the bytes the Spectrum sent.
using TapeRoundTripTest = ConvertTest;

TEST_F(TapeRoundTripTest, ReceivedBlocksComeBackAsSent) {
    // Three streams: a one-line program, 300 bytes of code at 32768 and a screen at 16384, each
    // saved as TAP and as TZX.
    const Bytes program = ProgramStream({ProgramLine(10, Concat({{239, 34, 34, 175}, {13}}))}, 10);
    const Bytes code = BlockStream(3, 32768, 0xFFFF, 0xFFFF, PatternBytes(300, 7, 1));
    const Bytes screen = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    for (const char* extension : {".tap", ".tzx"}) {
        for (const Bytes& stream : {program, code, screen}) {
            const std::string path = Receive(std::string("block") + extension, stream);
            const std::vector<TTapeRow> rows = TapeRows(ReadTapeImage(path));
            ASSERT_EQ(rows.size(), 1u) << extension;
            ASSERT_TRUE(rows[0].tickedByDefault) << extension;
            // The row's 9-byte header followed by its data must equal the received stream;
            // stream[0] is the type byte, printed to tell the cases apart.
            const Bytes sent = Concat(
                {Bytes(rows[0].header.bytes.begin(), rows[0].header.bytes.end()), rows[0].data});
            EXPECT_EQ(sent, stream) << extension << " type " << int{stream[0]};
        }
    }
}

}  // namespace
