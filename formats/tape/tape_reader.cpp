/*
 * Reads a tape image into a list of blocks that carry bytes or sound plus a list of text notes,
 * and can write a tape out again as TAP or TZX. ReadTapeImage gets the file's bytes and type
 * through ReadLibraryInput. A TAP is then taken from its block chain, and every other type goes
 * through libspectrum, whose blocks are sorted here into listed blocks and notes. Each listed
 * block keeps its kind, its name from kListedBlocks, its place among all the image's blocks and,
 * unless it is sound only, its flag, data and checksum verdict. RewriteTapeImage reads the image
 * this way first, so an unreadable or empty image, or one a TAP cannot keep, is refused before
 * libspectrum writes anything.
 */
#include "tape_reader.h"

#include <libspectrum.h>

#include <array>
#include <memory>
#include <span>

#include "errors.h"
#include "library_input.h"
#include "libspectrum_session.h"
#include "tap_chain.h"

namespace {

// This is the opening of every refusal: ReadLibraryInput is given it, and ThrowUnreadable adds the
// reason after a colon.
std::string Refusal(const std::string& path) {
    return "Cannot read tape image \"" + path + "\"";
}

[[noreturn]] void ThrowUnreadable(const std::string& path, const std::string& what) {
    throw TransferError(Refusal(path) + ": " + what);
}

// With this deleter, unique_ptr frees the libspectrum tape on every exit, including the throw
// after a failed read.
struct TTapeDeleter {
    void operator()(libspectrum_tape* tape) const { libspectrum_tape_free(tape); }
};

// Each data-carrying or sound block type, its name and kind; anything else is control or
// text and is not a block of the list.
struct TBlockTypeName {
    libspectrum_tape_type type;
    TTapeBlockKind kind;
    const char* name;
};
// TapImage names every TAP block after the first entry. A DATA_BLOCK starts as TurboSpeed, and
// BlockOf raises it to StandardSpeed when its pulses match the ROM's timing.
constexpr std::array<TBlockTypeName, 10> kListedBlocks = {{
    {LIBSPECTRUM_TAPE_BLOCK_ROM, TTapeBlockKind::StandardSpeed, "Standard speed data"},
    {LIBSPECTRUM_TAPE_BLOCK_TURBO, TTapeBlockKind::TurboSpeed, "Turbo speed data"},
    {LIBSPECTRUM_TAPE_BLOCK_PURE_DATA, TTapeBlockKind::PureData, "Pure data"},
    {LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK, TTapeBlockKind::TurboSpeed, "Data"},
    {LIBSPECTRUM_TAPE_BLOCK_PURE_TONE, TTapeBlockKind::SoundOnly, "Pure tone"},
    {LIBSPECTRUM_TAPE_BLOCK_PULSES, TTapeBlockKind::SoundOnly, "Pulse sequence"},
    {LIBSPECTRUM_TAPE_BLOCK_PULSE_SEQUENCE, TTapeBlockKind::SoundOnly, "Pulse sequence"},
    {LIBSPECTRUM_TAPE_BLOCK_RAW_DATA, TTapeBlockKind::SoundOnly, "Direct recording"},
    {LIBSPECTRUM_TAPE_BLOCK_RLE_PULSE, TTapeBlockKind::SoundOnly, "CSW recording"},
    {LIBSPECTRUM_TAPE_BLOCK_GENERALISED_DATA, TTapeBlockKind::SoundOnly, "Generalized data"},
}};

// A linear search of the table; nullptr sends the block to AddNotes instead of the block list.
const TBlockTypeName* ListedBlock(libspectrum_tape_type type) {
    for (const TBlockTypeName& listed : kListedBlocks) {
        if (listed.type == type) return &listed;
    }
    return nullptr;
}

// The ROM loader's pulse for a 0 bit and a 1 bit, in T-states.
constexpr libspectrum_word kRomZeroPulse = 855;
constexpr libspectrum_word kRomOnePulse = 1710;

// A PZX data block whose bits are two pulses each at the ROM's timing is what LOAD ""
// reads; other timings belong to the tape's own loader.
bool AtRomTiming(libspectrum_tape_block* block) {
    // Both bit values must be exactly two pulses long before the pulse lengths are compared.
    if (libspectrum_tape_block_bit0_pulse_count(block) != 2 ||
        libspectrum_tape_block_bit1_pulse_count(block) != 2) {
        return false;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (libspectrum_tape_block_bit0_pulses(block, i) != kRomZeroPulse ||
            libspectrum_tape_block_bit1_pulses(block, i) != kRomOnePulse) {
            return false;
        }
    }
    return true;
}

// The flag, the data and the checksum verdict of the bytes a loader reads.
void TakeLoaderBytes(TTapeBlock& block, std::span<const std::uint8_t> bytes) {
    // An empty block keeps the defaults: flag 0, no data and a checksum that does not hold.
    if (bytes.empty()) return;
    block.flag = bytes.front();
    std::uint8_t sum = 0;
    // The exclusive-or of flag, data and checksum together is 0 when the checksum matches; for
    // example, flag 255 with data 0x12 needs checksum 0xED, and 0xFF ^ 0x12 ^ 0xED is 0.
    for (const std::uint8_t byte : bytes) sum ^= byte;
    block.checksumHolds = bytes.size() >= 2 && sum == 0;
    // The first byte (the flag) and the last byte (the checksum) are dropped; a single-byte block
    // leaves data empty.
    if (bytes.size() >= 2) block.data.assign(bytes.begin() + 1, bytes.end() - 1);
}

// position counts every block libspectrum gives, listed or not, matching how positionInImage is
// numbered.
TTapeBlock BlockOf(libspectrum_tape_block* block, const TBlockTypeName& listed,
                   std::size_t position) {
    TTapeBlock result;
    result.kind = listed.kind;
    result.blockName = listed.name;
    result.positionInImage = position;
    if (listed.type == LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK && AtRomTiming(block)) {
        result.kind = TTapeBlockKind::StandardSpeed;
    }
    // Sound-only blocks carry no loader bytes, so their data stays empty and checksumHolds stays
    // false.
    if (result.kind == TTapeBlockKind::SoundOnly) return result;
    const libspectrum_byte* bytes = libspectrum_tape_block_data(block);
    if (bytes != nullptr)
        TakeLoaderBytes(result, {bytes, libspectrum_tape_block_data_length(block)});
    return result;
}

// The archive information's entry names, by their ID.
std::string ArchiveEntryName(int id) {
    // Every ID outside 0 to 8 is shown as a Comment.
    switch (id) {
        case 0x00:
            return "Title";
        case 0x01:
            return "Publisher";
        case 0x02:
            return "Author";
        case 0x03:
            return "Year";
        case 0x04:
            return "Language";
        case 0x05:
            return "Type";
        case 0x06:
            return "Price";
        case 0x07:
            return "Protection";
        case 0x08:
            return "Origin";
        default:
            return "Comment";
    }
}

// Only comment, message and archive-info blocks become notes; other unlisted blocks, such as
// control blocks, leave no trace. An archive block gives one note per entry.
void AddNotes(libspectrum_tape_block* block, std::vector<std::string>& notes) {
    switch (libspectrum_tape_block_type(block)) {
        case LIBSPECTRUM_TAPE_BLOCK_COMMENT:
        case LIBSPECTRUM_TAPE_BLOCK_MESSAGE:
            notes.emplace_back(libspectrum_tape_block_text(block));
            break;
        case LIBSPECTRUM_TAPE_BLOCK_ARCHIVE_INFO:
            for (std::size_t i = 0; i < libspectrum_tape_block_count(block); ++i) {
                notes.push_back(ArchiveEntryName(libspectrum_tape_block_ids(block, i)) + ": " +
                                libspectrum_tape_block_texts(block, i));
            }
            break;
        default:
            break;
    }
}

// A PZX image plays a data block's pilot tone and sync pulses as a pulse block just before
// it: they belong to the data block, and listing them would double the list.
bool LeadsPzxData(libspectrum_tape_iterator it) {
    // peek_next looks at the block after the iterator's current one without moving the iterator.
    libspectrum_tape_block* next = libspectrum_tape_iterator_peek_next(it);
    return next != nullptr &&
           libspectrum_tape_block_type(next) == LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK;
}

// A TAP is read here from its block chain, already checked: libspectrum would take one whose
// first bytes happen to match a compressed file's signature for one, whatever it is told.
TTapeImage TapImage(std::span<const std::uint8_t> file) {
    TTapeImage image;
    // Every TAP block keeps the default kind, StandardSpeed, and takes its bytes straight from the
    // chain.
    const TTapChain chain = ReadTapChain(file);
    for (std::size_t i = 0; i < chain.blocks.size(); ++i) {
        TTapeBlock& block = image.blocks.emplace_back();
        block.blockName = kListedBlocks.front().name;
        block.positionInImage = i;
        TakeLoaderBytes(block, chain.blocks[i]);
    }
    return image;
}

TTapeImage LibraryImage(const TLibraryInput& input, const std::string& path) {
    StartLibspectrum();
    std::unique_ptr<libspectrum_tape, TTapeDeleter> tape(libspectrum_tape_alloc());
    SetLibspectrumComplaint("it is not a tape image");
    if (libspectrum_tape_read(tape.get(), input.bytes.data(), input.bytes.size(), input.kind->type,
                              path.c_str()) != LIBSPECTRUM_ERROR_NONE) {
        ThrowUnreadable(path, LibspectrumComplaint());
    }
    TTapeImage image;
    libspectrum_tape_iterator it;
    std::size_t position = 0;
    // position advances on every block, including skipped pulse sequences and notes, so positions
    // follow the image's own block numbering.
    for (libspectrum_tape_block* block = libspectrum_tape_iterator_init(&it, tape.get());
         block != nullptr; block = libspectrum_tape_iterator_next(&it), ++position) {
        const libspectrum_tape_type type = libspectrum_tape_block_type(block);
        // A pulse sequence just before a data block is that block's pilot and sync, so it goes
        // into neither list.
        if (type == LIBSPECTRUM_TAPE_BLOCK_PULSE_SEQUENCE && LeadsPzxData(it)) continue;
        if (const TBlockTypeName* listed = ListedBlock(type)) {
            image.blocks.push_back(BlockOf(block, *listed, position));
        } else {
            AddNotes(block, image.notes);
        }
    }
    return image;
}

}  // namespace

TTapeImage ReadTapeImage(const std::string& path) {
    const TLibraryInput input = ReadLibraryInput(path, TImageClass::Tape, Refusal(path));
    // A TAP never reaches libspectrum's reader here; the other types are read with the kind that
    // ReadLibraryInput determined.
    TTapeImage image = input.kind->type == LIBSPECTRUM_ID_TAPE_TAP ? TapImage(input.bytes)
                                                                   : LibraryImage(input, path);
    // An image holding only notes or control blocks, or an empty TAP chain, is refused.
    if (image.blocks.empty()) ThrowUnreadable(path, "it holds no blocks");
    return image;
}

std::vector<std::uint8_t> RewriteTapeImage(const std::string& path, bool tzx) {
    const TTapeImage image = ReadTapeImage(path);
    // A TAP keeps only StandardSpeed blocks; the first block of any other kind is named in the
    // refusal.
    if (!tzx) {
        for (const TTapeBlock& block : image.blocks) {
            if (block.kind == TTapeBlockKind::StandardSpeed) continue;
            throw TransferError("Cannot write \"" + path + "\" as a TAP image: it holds " +
                                block.blockName +
                                ", which only a TZX image keeps; convert it to .tzx, or one "
                                "block at a time with --block");
        }
    }
    // Read as ReadTapeImage read it: checked first, and of the type its name says.
    const TLibraryInput input = ReadLibraryInput(path, TImageClass::Tape, Refusal(path));
    // The bytes and type passed here are the same ones ReadTapeImage received from
    // ReadLibraryInput; libspectrum does the writing.
    std::unique_ptr<libspectrum_tape, TTapeDeleter> tape(libspectrum_tape_alloc());
    libspectrum_tape_read(tape.get(), input.bytes.data(), input.bytes.size(), input.kind->type,
                          path.c_str());
    libspectrum_byte* written = nullptr;
    std::size_t length = 0;
    SetLibspectrumComplaint("the tape library refused it");
    if (libspectrum_tape_write(&written, &length, tape.get(),
                               tzx ? LIBSPECTRUM_ID_TAPE_TZX : LIBSPECTRUM_ID_TAPE_TAP) !=
        LIBSPECTRUM_ERROR_NONE) {
        libspectrum_free(written);
        throw TransferError("Cannot rewrite tape image \"" + path +
                            "\": " + LibspectrumComplaint());
    }
    // The bytes are copied into a vector, so libspectrum's buffer can be freed before returning.
    std::vector<std::uint8_t> result(written, written + length);
    libspectrum_free(written);
    return result;
}
