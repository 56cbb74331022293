/*
 * Tests that ReadLibraryInput accepts a file only when its extension belongs to the requested
 * image class, reports the libspectrum type that extension names, and hands back the file's bytes
 * unchanged. Otherwise it must throw a TransferError whose message is the caller's refusal text, a
 * colon and a space, then a reason. Refused runs one read and returns just that reason, or
 * "(read)" when nothing is thrown, so every case table compares plain reason strings. The cases
 * cover extensions in any letter case, cut or padded TAP blocks, other formats' signatures,
 * compressed and empty files, size limits, part-count limits and an endless file.
 */
#include "library_input.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "errors.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

// Every refusal message must begin with this text followed by ": "; Refused checks that and strips
// it before comparing.
const std::string kRefusal = "Cannot read it";
// A well-formed TAP of two blocks: a header block with flag 0, then a data block with flag 255
// holding one byte.
const Bytes kTap =
    Concat({TapBlock(0, TapeHeaderData(3, "game", 1, 32768, 0)), TapBlock(255, {7})});
// The same one-byte flag-255 block as a TZX image and, below, as a PZX one, for cases that only
// need a valid image of that format.
const Bytes kTzx = TzxImage({TzxStandard(255, {7})});
const Bytes kPzx = PzxImage("x", {PzxRomPilot(), PzxData(LoaderBytes(255, {7}))});
// Begins with the SZX signature "ZXST", which is what the "text.szx" case shows the reader looking
// for.
const Bytes kSzx = TextBytes("ZXST\x01\x04\x02\x00");
// Matches no signature at all, yet the first test accepts it as a .z80, so a Z80 file is taken on
// its name alone.
const Bytes kText = TextBytes("Not a tape, a snapshot or a cartridge");
// 254 * 543 + 1 = 137923 bytes: "h.mdr" is accepted at exactly this size, and "full.mdr", one byte
// longer, is refused with this number in its message.
constexpr std::size_t kFullCartridge = 254 * 543 + 1;

// Returns the reason ReadLibraryInput gives for refusing path, or "(read)" if it returns normally
// and the file was accepted.
std::string Refused(const std::string& path, TImageClass imageClass) {
    try {
        ReadLibraryInput(path, imageClass, kRefusal);
    } catch (const TransferError& error) {
        const std::string message = error.what();
        // rfind from position 0 can only match at the very start, so this checks the message
        // begins with the prefix and its ": ".
        EXPECT_EQ(message.rfind(kRefusal + ": ", 0), 0u) << message;
        // std::min keeps substr from throwing when a message is shorter than the prefix; the
        // result is then empty and fails the caller's comparison.
        return message.substr(std::min(message.size(), kRefusal.size() + 2));
    }
    return "(read)";
}

// The contents never change the type: "f.sna" holds TZX bytes and "e.z80" holds text, yet each
// gets the type its extension names.
TEST(LibraryInput, TellsTheLibraryTheTypeTheExtensionNames) {
    struct Case {
        const char* name;
        Bytes bytes;
        TImageClass imageClass;
        libspectrum_id_t type;
    };
    const Case cases[] = {
        {"a.tap", kTap, TImageClass::Tape, LIBSPECTRUM_ID_TAPE_TAP},
        {"B.TAP", kTap, TImageClass::Tape, LIBSPECTRUM_ID_TAPE_TAP},
        {"c.Tzx", kTzx, TImageClass::Tape, LIBSPECTRUM_ID_TAPE_TZX},
        {"d.pzx", kPzx, TImageClass::Tape, LIBSPECTRUM_ID_TAPE_PZX},
        // What libspectrum would take for another format's signature counts for nothing.
        {"ff.tap", Concat({TapBlock(255, Bytes(20, 255))}), TImageClass::Tape,
         LIBSPECTRUM_ID_TAPE_TAP},
        {"e.z80", kText, TImageClass::Snapshot, LIBSPECTRUM_ID_SNAPSHOT_Z80},
        {"f.sna", kTzx, TImageClass::Snapshot, LIBSPECTRUM_ID_SNAPSHOT_SNA},
        {"g.szx", kSzx, TImageClass::Snapshot, LIBSPECTRUM_ID_SNAPSHOT_SZX},
        {"h.mdr", Bytes(kFullCartridge, 0), TImageClass::Cartridge, LIBSPECTRUM_ID_MICRODRIVE_MDR},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.bytes);
        // A wrong answer here throws and fails the test, so every case must be accepted.
        const TLibraryInput input = ReadLibraryInput(path, c.imageClass, kRefusal);
        EXPECT_EQ(input.kind->type, c.type) << c.name;
        // The bytes come back exactly as written, not converted or trimmed.
        EXPECT_EQ(input.bytes, c.bytes) << c.name;
    }
}

// A name outside the class, or contents that contradict the name, is refused with what the
// contents look like; the last case shows a valid TAP is not refused for resembling gzip.
TEST(LibraryInput, RefusesWhatItsNameDoesNotSayWithWhatItLooksLike) {
    // A good TAP whose first block's length and flag spell gzip's signature.
    Bytes gzipLike = TapBlock(0x08, Bytes(0x8B1F - 2, 0));
    struct Case {
        const char* name;
        Bytes bytes;
        TImageClass imageClass;
        const char* what;
    };
    const Case cases[] = {
        {"x.z80", kText, TImageClass::Tape, "its name does not end in .tap, .tzx or .pzx"},
        {"x", kTap, TImageClass::Tape, "its name does not end in .tap, .tzx or .pzx"},
        {"x.tap", kTap, TImageClass::Snapshot, "its name does not end in .z80, .sna or .szx"},
        {"x.tzx", kTzx, TImageClass::Cartridge, "its name does not end in .mdr"},
        {"cut.tap", Bytes(kTap.begin(), kTap.end() - 1), TImageClass::Tape,
         "it is not a TAP file: its block 2 runs past the end of the file"},
        {"long.tap",
         {200, 0, 255, 1},
         TImageClass::Tape,
         "it is not a TAP file: its first block runs past the end of the file"},
        {"stray.tap", Concat({kTap, {0}}), TImageClass::Tape,
         "it is not a TAP file: a stray byte follows its last block"},
        {"tzx.tap", kTzx, TImageClass::Tape,
         "it is not a TAP file but a TZX one: give it the extension .tzx"},
        {"pzx.tzx", kPzx, TImageClass::Tape,
         "it is not a TZX file but a PZX one: give it the extension .pzx"},
        {"szx.pzx", kSzx, TImageClass::Tape, "it is not a PZX file but an SZX one"},
        {"text.tzx", kText, TImageClass::Tape,
         "it is not a TZX file: it does not start with \"ZXTape!\""},
        {"text.szx", kText, TImageClass::Snapshot,
         "it is not an SZX file: it does not start with \"ZXST\""},
        {"b.tap", TextBytes("BZh"), TImageClass::Tape,
         "it is not a TAP file but a bzip2-compressed one: unpack it first"},
        {"b.tzx", TextBytes("BZh91AY&SY"), TImageClass::Tape,
         "it is not a TZX file but a bzip2-compressed one: unpack it first"},
        {"g.pzx",
         {0x1F, 0x8B, 8, 0},
         TImageClass::Tape,
         "it is not a PZX file but a gzip-compressed one: unpack it first"},
        {"g.z80", Concat({{0x1F, 0x8B}, Bytes(30, 0)}), TImageClass::Snapshot,
         "it is not a Z80 file but a gzip-compressed one: unpack it first"},
        {"empty.z80", {}, TImageClass::Snapshot, "the file is empty"},
        {"empty.sna", {}, TImageClass::Snapshot, "the file is empty"},
        {"empty.mdr", {}, TImageClass::Cartridge, "the file is empty"},
        {"z.mdr", TextBytes("PK\x03\x04"), TImageClass::Cartridge,
         "it is not an MDR file but a zip one: unpack it first"},
        {"full.mdr", Bytes(kFullCartridge + 1, 0), TImageClass::Cartridge,
         "it is longer than any real MDR file (more than 137923 bytes)"},
        {"gzip-like.tap", gzipLike, TImageClass::Tape, "(read)"},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.bytes);
        EXPECT_EQ(Refused(path, c.imageClass), c.what) << c.name;
    }
    // A path with no file behind it gives the open failure rather than any format reason.
    EXPECT_EQ(Refused(dir.Path("missing.tap"), TImageClass::Tape), "the file cannot be opened");
}

// One-byte blocks, or symbols of no pulses, would make libspectrum take some 50 times the
// file's size.
TEST(LibraryInput, RefusesMorePartsThanAnyRealTape) {
    // 65536 parts is the limit: each "most" case reaches it exactly and each "more" case passes it
    // by one.
    constexpr std::size_t kMost = 65536;
    // The first ten bytes of a TZX image are its "ZXTape!" signature and version, reused as the
    // start of every synthetic TZX here.
    const Bytes tzxHeader(kTzx.begin(), kTzx.begin() + 10);
    const auto groupEnds = [&](std::size_t count) {
        // 0x22 is the TZX group-end block, which has no body, so every such byte is one whole
        // block.
        return Concat({tzxHeader, Bytes(count, 0x22)});
    };
    // A PZX PAUS block: its tag, a body length of four, then a four-byte body.
    const Bytes pause = Concat({TextBytes("PAUS"), {4, 0, 0, 0, 1, 0, 0, 0}});
    const auto pauses = [&](std::size_t count) {
        // The loop starts at 2 because the header already makes two parts, so pauses(count) is
        // exactly count parts.
        Bytes image = PzxImage("x", {});
        // The header is two parts: the block and its title.
        for (std::size_t i = 2; i < count; ++i)
            image.insert(image.end(), pause.begin(), pause.end());
        return image;
    };
    // Generalised data blocks of two tables of 256 symbols each: 513 parts a block.
    Bytes tables = {0x19, 0x12, 0x02, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    tables.insert(tables.end(), 256, 0);
    tables.insert(tables.end(), {0, 1, 0});
    tables.insert(tables.end(), 256, 0);
    tables.push_back(0);
    // 65536 / 513 rounds down to 127 blocks, 65151 parts and under the limit; 128 blocks make
    // 65664 parts and pass it.
    const auto tableBlocks = [&](std::size_t count) {
        Bytes image = tzxHeader;
        for (std::size_t i = 0; i < count; ++i)
            image.insert(image.end(), tables.begin(), tables.end());
        return image;
    };
    // The stop and archive blocks are read by what they hold, not by the length they give:
    // the blocks that length would cover count too.
    const auto hidden = [&](const Bytes& cover) {
        // The cover block comes before kMost group ends, so counting what it covers as blocks puts
        // the total one part over the limit.
        return Concat({tzxHeader, cover, Bytes(kMost, 0x22)});
    };
    // A PZX data block is read as far as its bits go: what its length says lies beyond is
    // read as blocks.
    Bytes hiddenInData = pauses(2);
    const Bytes dataHeader = Concat({TextBytes("DATA"), {8, 0, 12, 0}, Bytes(8, 0)});
    hiddenInData.insert(hiddenInData.end(), dataHeader.begin(), dataHeader.end());
    for (std::size_t i = 0; i < kMost; ++i) {
        hiddenInData.insert(hiddenInData.end(), pause.begin(), pause.end());
    }
    const std::string tooMany =
        "it is made of more parts than any real tape (more than 65536 blocks, symbols and texts)";
    struct Case {
        const char* name;
        Bytes bytes;
        const char* what;
    };
    const Case cases[] = {
        {"most.tap", Bytes(2 * kMost, 0), "(read)"},
        {"more.tap", Bytes(2 * kMost + 2, 0), tooMany.c_str()},
        {"most.tzx", groupEnds(kMost), "(read)"},
        {"more.tzx", groupEnds(kMost + 1), tooMany.c_str()},
        {"most.pzx", pauses(kMost), "(read)"},
        {"more.pzx", pauses(kMost + 1), tooMany.c_str()},
        {"most-tables.tzx", tableBlocks(kMost / 513), "(read)"},
        {"more-tables.tzx", tableBlocks(kMost / 513 + 1), tooMany.c_str()},
        {"stop.tzx", hidden({0x2A, 0x00, 0x00, 0x01, 0x00}), tooMany.c_str()},
        {"data.pzx", hiddenInData, tooMany.c_str()},
        {"texts.pzx", Concat({TextBytes("PZXT"), {2, 0, 1, 0}, {1, 0}, Bytes(kMost, 0)}),
         tooMany.c_str()},
        {"archive.tzx", hidden({0x32, 0xFF, 0xFF, 0}), tooMany.c_str()},
    };
    // Every case is read as a tape, so only its extension picks TAP, TZX or PZX counting.
    TTempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.bytes);
        EXPECT_EQ(Refused(path, TImageClass::Tape), c.what) << c.name;
    }
}

// Only as much as the limit is ever read: a file with no end is refused, not read forever.
TEST(LibraryInput, ReadsNoMoreThanTheLimit) {
    TTempDir dir;
    const std::string endless = dir.Path("endless.tzx");
    // A link to /dev/zero is a file that never ends.
    std::filesystem::create_symlink("/dev/zero", endless);
    EXPECT_EQ(Refused(endless, TImageClass::Tape),
              "it is longer than any real TZX file (more than 16777216 bytes)");
    const std::string big = dir.Path("big.szx");
    WriteBytes(big, kSzx);
    // resize_file pads with zero bytes to 2 * 1024 * 1024 + 1 = 2097153 bytes, one past the SZX
    // limit named in the message.
    std::filesystem::resize_file(big, 2 * 1024 * 1024 + 1);
    EXPECT_EQ(Refused(big, TImageClass::Snapshot),
              "it is longer than any real SZX file (more than 2097152 bytes)");
}

}  // namespace
