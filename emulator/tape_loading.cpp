#include "tape_loading.h"

#include <algorithm>

namespace {

// The keyboard's half-rows and bits for the keys typed to start a load.
constexpr int kEnterRow = 6, kEnterBit = 0;
constexpr int kJRow = 6, kJBit = 3;
constexpr int kPRow = 5, kPBit = 0;
constexpr int kSymbolShiftRow = 7, kSymbolShiftBit = 1;

// Time for the ROM to start up before keys are typed, each key held and then left.
constexpr double kStartUpSeconds = 2.5;
constexpr double kKeyHeldSeconds = 0.12;
constexpr double kKeyGapSeconds = 0.12;
// A loop's reads of the tape port come this close together.
constexpr std::uint64_t kLoopReadGap = 2000;
// So many of them in a row make a loader listening, not a keyboard scan.
constexpr unsigned kLoopReadsOfALoader = 16;
// Quiet after the deck stopped that means the program has loaded.
constexpr double kQuietSeconds = 2;
// How long a program may keep reading a tape that has ended, or never read it at all.
constexpr double kGiveUpSeconds = 30;

std::array<std::uint8_t, 6> Counters(const TZ80Registers& r) {
    return {static_cast<std::uint8_t>(r.bc >> 8), static_cast<std::uint8_t>(r.bc),
            static_cast<std::uint8_t>(r.de >> 8), static_cast<std::uint8_t>(r.de),
            static_cast<std::uint8_t>(r.hl >> 8), static_cast<std::uint8_t>(r.hl)};
}

}  // namespace

TTapeLoading::TTapeLoading(const std::string& tapePath, const TTapeLoadOptions& options)
    : options_(options), machine_(options.machine, options.roms), deck_(tapePath, options.machine) {
    machine_.AttachTape(this);
    machine_.SetAcceleration(options.accelerate);
    TypeStart();
}

std::uint64_t TTapeLoading::Seconds(double seconds) const {
    return static_cast<std::uint64_t>(seconds * machine_.Timing().clockHz);
}

// 48K: LOAD "" (J, then Symbol Shift and P twice) and Enter; 128K: Enter on the menu's
// first line, Tape Loader.
void TTapeLoading::TypeStart() {
    std::vector<std::vector<std::pair<int, int>>> strokes;
    if (options_.machine == TMachineModel::Spectrum48K) {
        strokes = {{{kJRow, kJBit}},
                   {{kSymbolShiftRow, kSymbolShiftBit}, {kPRow, kPBit}},
                   {{kSymbolShiftRow, kSymbolShiftBit}, {kPRow, kPBit}},
                   {{kEnterRow, kEnterBit}}};
    } else {
        strokes = {{{kEnterRow, kEnterBit}}};
    }
    std::uint64_t at = Seconds(kStartUpSeconds);
    for (const auto& stroke : strokes) {
        for (const auto& [row, bit] : stroke) keys_.push_back({at, row, bit, true});
        at += Seconds(kKeyHeldSeconds);
        for (const auto& [row, bit] : stroke) keys_.push_back({at, row, bit, false});
        at += Seconds(kKeyGapSeconds);
    }
}

void TTapeLoading::RunFrame() {
    const std::uint64_t frameEnd = machine_.FrameStart() + machine_.Timing().frameTStates;
    while (nextKey_ < keys_.size() && keys_[nextKey_].at < frameEnd) {
        machine_.RunUntil(keys_[nextKey_].at);
        const TKeyEvent& key = keys_[nextKey_++];
        machine_.SetKey(key.row, key.bit, key.pressed);
    }
    machine_.RunUntil(frameEnd);
    CheckEnd();
}

void TTapeLoading::CheckEnd() {
    const std::uint64_t now = machine_.Now();
    deck_.LevelAt(now);  // the deck plays on whether or not the program listens
    if (!lastPoll_) {
        if (now >= Seconds(kStartUpSeconds + kGiveUpSeconds)) end_ = TLoadEnd::NeverRead;
        return;
    }
    if (deck_.Playing()) return;
    const std::uint64_t stopped = deck_.StoppedAt();
    if (options_.afterSeconds) {
        if (now >= stopped + Seconds(*options_.afterSeconds)) end_ = TLoadEnd::Loaded;
        return;
    }
    if (now >= std::max(stopped, *lastPoll_) + Seconds(kQuietSeconds)) {
        end_ = TLoadEnd::Loaded;
    } else if (deck_.Ended() && now >= stopped + Seconds(kGiveUpSeconds)) {
        end_ = TLoadEnd::StillReading;
    }
}

bool TTapeLoading::Read(std::uint64_t tstate) {
    Observe(tstate, 1);
    return deck_.LevelAt(tstate);
}

ITapeInput::TSteadyLevel TTapeLoading::SteadyFrom(std::uint64_t tstate) {
    TSteadyLevel steady;
    steady.level = deck_.LevelAt(tstate);
    if (deck_.Playing()) {
        steady.until = deck_.NextEdge();
    } else if (!deck_.Ended()) {
        steady.until = tstate;  // a stopped deck plays again when the program polls
    }
    return steady;
}

void TTapeLoading::PolledUntil(std::uint64_t tstate, unsigned reads) {
    Observe(tstate, reads);
}

// reads of the port from the machine's instruction address, the last at tstate.
void TTapeLoading::Observe(std::uint64_t tstate, unsigned reads) {
    const std::uint16_t address = machine_.InstructionAddress();
    const auto counters = Counters(machine_.Registers());
    const bool loop = address == lastReadAddress_ && tstate - lastReadAt_ <= kLoopReadGap &&
                      counters != lastCounters_;
    loopReads_ = loop ? loopReads_ + reads : 0;
    lastReadAddress_ = address;
    lastReadAt_ = tstate;
    lastCounters_ = counters;
    if (loopReads_ < kLoopReadsOfALoader) return;
    lastPoll_ = tstate;
    deck_.Play(tstate);
    deck_.MarkHeard();
}

TTapeLoadProgress TTapeLoading::Progress() const {
    TTapeLoadProgress progress;
    progress.blocksStarted = deck_.DataBlocksStarted();
    progress.blocks = deck_.DataBlocks();
    progress.tapeSeconds = static_cast<double>(deck_.TapeTime()) / 3500000.0;
    progress.machineSeconds =
        static_cast<double>(machine_.Now()) / static_cast<double>(machine_.Timing().clockHz);
    progress.playing = deck_.Playing();
    return progress;
}

std::vector<std::string> TTapeLoading::Notes() const {
    std::vector<std::string> notes;
    if (End() == TLoadEnd::StillReading) {
        notes.push_back("The program was still reading the tape " +
                        std::to_string(static_cast<int>(kGiveUpSeconds)) +
                        " seconds after it ended; its state was taken then.");
    }
    if (const std::size_t left = BlocksNotLoaded(); left > 0) {
        notes.push_back("the tape has " + std::to_string(left) + " more block" +
                        (left == 1 ? "" : "s") +
                        " that were not loaded: a game that loads them later cannot get them "
                        "over the line");
    }
    return notes;
}

TMachineModel MachineForTape(const std::string& tapePath, std::optional<TMachineModel> asked) {
    if (asked) return *asked;
    TMachineModel named = TMachineModel::Spectrum48K;
    return TTapeDeck::TapeNamesMachine(tapePath, named) ? named : TMachineModel::Spectrum48K;
}
