/*
 * Parses a tape image through libspectrum, records which block positions carry data, then plays
 * edges on demand. Play starts the deck, LevelAt plays every edge due up to a time, and Edge
 * updates the level and schedules the next edge rescaled to the machine's clock. The started_ and
 * heard_ flags, indexed by block position, feed the data-block counts. Stop flags pause playback,
 * and the tape-end flag ends it for good.
 */
#include "tape_deck.h"

#include <algorithm>

#include "errors.h"
#include "library_input.h"
#include "libspectrum_session.h"
#include "machine_timing.h"

namespace {

// libspectrum's edge lengths are counted at this clock; Edge rescales them to the machine's.
constexpr std::uint64_t kTapeClock = 3500000;

// Block types whose bits a loader reads; any other type is not counted as a data block.
bool CarriesData(libspectrum_tape_type type) {
    switch (type) {
        case LIBSPECTRUM_TAPE_BLOCK_ROM:
        case LIBSPECTRUM_TAPE_BLOCK_TURBO:
        case LIBSPECTRUM_TAPE_BLOCK_PURE_DATA:
        case LIBSPECTRUM_TAPE_BLOCK_RAW_DATA:
        case LIBSPECTRUM_TAPE_BLOCK_GENERALISED_DATA:
        case LIBSPECTRUM_TAPE_BLOCK_RLE_PULSE:
        case LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK:
            return true;
        default:
            return false;
    }
}

// Loads the file's bytes and has libspectrum parse them; on failure it frees the tape and throws
// TransferError with libspectrum's complaint. The caller owns the returned tape.
libspectrum_tape* ReadTape(const std::string& path) {
    const std::string refusal = "Cannot read tape image \"" + path + "\"";
    const TLibraryInput input = ReadLibraryInput(path, TImageClass::Tape, refusal);
    StartLibspectrum();
    libspectrum_tape* tape = libspectrum_tape_alloc();
    SetLibspectrumComplaint("it is not a tape image");
    if (libspectrum_tape_read(tape, input.bytes.data(), input.bytes.size(), input.kind->type,
                              path.c_str()) != LIBSPECTRUM_ERROR_NONE) {
        libspectrum_tape_free(tape);
        throw TransferError(refusal + ": " + LibspectrumComplaint());
    }
    return tape;
}

}  // namespace

TTapeDeck::TTapeDeck(const std::string& path, TMachineModel machine)
    : machine_(machine), tape_(ReadTape(path)) {
    libspectrum_tape_iterator iterator;
    int position = 0;
    for (libspectrum_tape_block* block = libspectrum_tape_iterator_init(&iterator, tape_);
         block != nullptr; block = libspectrum_tape_iterator_next(&iterator), ++position) {
        if (CarriesData(libspectrum_tape_block_type(block))) dataBlocks_.push_back(position);
    }
    heard_.assign(static_cast<std::size_t>(position) + 1, false);
    started_.assign(static_cast<std::size_t>(position) + 1, false);
    // An empty tape is ended from the start, so Play never starts it.
    if (position == 0) ended_ = true;
}

TTapeDeck::~TTapeDeck() {
    libspectrum_tape_free(tape_);
}

// A TZX hardware-type block lists computers (type 0) by id (1 the 48K, 3 the 128K, 4 the
// +2) with a value: 0 or 1 runs on it (1 using its own features), 3 does not run.
bool TTapeDeck::TapeNamesMachine(const std::string& path, TMachineModel& machine) {
    // The deck is opened only to scan its blocks, so the model given does not matter here.
    TTapeDeck deck(path, TMachineModel::Spectrum48K);
    bool runs48 = false, runs128 = false, needs128 = false;
    libspectrum_tape_iterator iterator;
    for (libspectrum_tape_block* block = libspectrum_tape_iterator_init(&iterator, deck.tape_);
         block != nullptr; block = libspectrum_tape_iterator_next(&iterator)) {
        if (libspectrum_tape_block_type(block) != LIBSPECTRUM_TAPE_BLOCK_HARDWARE) continue;
        for (std::size_t i = 0; i < libspectrum_tape_block_count(block); ++i) {
            if (libspectrum_tape_block_types(block, i) != 0) continue;
            const int id = libspectrum_tape_block_ids(block, i);
            const int value = libspectrum_tape_block_values(block, i);
            const bool runs = value == 0 || value == 1;
            if (id == 1) runs48 = runs48 || runs;
            if (id == 3 || id == 4) {
                runs128 = runs128 || runs;
                needs128 = needs128 || value == 1;
            }
        }
    }
    // No entry says the tape runs on either machine (e.g. every value is 3), so machine is left as
    // it was.
    if (!runs48 && !runs128) return false;
    // Only id 3 with value 0 gives 128K (runs48 false); id 1 value 0 plus id 4 value 1 gives 128K
    // (needs128); id 1 alone gives 48K.
    machine = needs128 || !runs48 ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K;
    return true;
}

int TTapeDeck::Position() const {
    int position = 0;
    libspectrum_tape_position(&position, tape_);
    return position;
}

void TTapeDeck::Play(std::uint64_t tstate) {
    // Polls keep calling Play, so an already playing or ended deck must not take another edge.
    if (playing_ || ended_) return;
    playing_ = true;
    Edge(tstate);
}

// One edge at tstate, as the tape gives it, and when the next comes. Edges are in T-states
// of a 3.5 MHz clock: the 128K's faster clock counts more of them in the same time.
void TTapeDeck::Edge(std::uint64_t tstate) {
    // The position is read before taking the edge, so started_ marks the block this edge comes
    // from.
    current_ = Position();
    started_[static_cast<std::size_t>(current_)] = true;
    libspectrum_dword length = 0;
    int flags = 0;
    // A failed read is treated as the tape's end.
    if (libspectrum_tape_get_next_edge(&length, &flags, tape_) != LIBSPECTRUM_ERROR_NONE) {
        flags = LIBSPECTRUM_TAPE_FLAGS_TAPE;
    }
    // NO_EDGE keeps the level; LEVEL_LOW or LEVEL_HIGH then force it, overriding the toggle.
    if ((flags & LIBSPECTRUM_TAPE_FLAGS_NO_EDGE) == 0) level_ = !level_;
    if (flags & LIBSPECTRUM_TAPE_FLAGS_LEVEL_LOW) level_ = false;
    if (flags & LIBSPECTRUM_TAPE_FLAGS_LEVEL_HIGH) level_ = true;
    tapeTime_ += length;
    const std::uint64_t clock = TimingOf(machine_).clockHz;
    // The remainder carries over so rounding never drifts: at clockHz 3546900, an edge of 2168
    // becomes 2197 T-states with 179200 carried.
    const std::uint64_t scaled = std::uint64_t{length} * clock + scaleRemainder_;
    scaleRemainder_ = scaled % kTapeClock;
    nextEdge_ = tstate + scaled / kTapeClock;
    const bool stop48 =
        (flags & LIBSPECTRUM_TAPE_FLAGS_STOP48) != 0 && machine_ == TMachineModel::Spectrum48K;
    // After the tape-end flag Play refuses, so the deck stays stopped.
    if (flags & LIBSPECTRUM_TAPE_FLAGS_TAPE) {
        ended_ = true;
        playing_ = false;
        stoppedAt_ = tstate;
    } else if ((flags & LIBSPECTRUM_TAPE_FLAGS_STOP) || stop48) {
        playing_ = false;
        stoppedAt_ = tstate;
    }
}

bool TTapeDeck::LevelAt(std::uint64_t tstate) {
    while (playing_ && nextEdge_ <= tstate) Edge(nextEdge_);
    return level_;
}

std::size_t TTapeDeck::DataBlocksStarted() const {
    return static_cast<std::size_t>(std::count_if(
        dataBlocks_.begin(), dataBlocks_.end(),
        [this](int position) { return started_[static_cast<std::size_t>(position)]; }));
}

void TTapeDeck::MarkHeard() {
    // current_ is only the block being heard while playing.
    if (playing_) heard_[static_cast<std::size_t>(current_)] = true;
}

// Blocks that never played keep heard_ false, so they are counted too.
std::size_t TTapeDeck::DataBlocksNotHeard() const {
    return static_cast<std::size_t>(std::count_if(
        dataBlocks_.begin(), dataBlocks_.end(),
        [this](int position) { return !heard_[static_cast<std::size_t>(position)]; }));
}
