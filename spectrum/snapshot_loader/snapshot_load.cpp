#include "snapshot_load.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "address_text.h"
#include "errors.h"
#include "snapshot_packing.h"
#include "spectrum/fast_receiver.h"
#include "spectrum/snapshot_finisher.h"
#include "spectrum/snapshot_loader.h"

namespace {

namespace first = spectrum::snapshot_loader;
namespace last = spectrum::snapshot_finisher;
namespace receiver = spectrum::fast_receiver;

// The system variables, the Interface 1's variables and its channel data: the ROM's byte
// input needs them (and the 128K's paging routines at 0x5B00) until the last byte.
constexpr std::uint16_t kRomAreaStart = 0x5B00;
constexpr std::uint16_t kRomAreaEnd = 0x5D05;
constexpr std::uint16_t kScreenEnd = 0x5B00;
// Below the stack pointer: the tail's 12 instructions bytes, then BC, DE, HL, AF, PC.
constexpr std::size_t kTailLength = 22;
constexpr std::size_t kTailCodeLength = 12;
// Room for the last stage's own stack, after its data.
constexpr std::size_t kLastStageStack = 16;
// A part shorter than this at the ROM's pace goes sooner so than through the fast receiver,
// whose start costs a change of speed each way.
constexpr std::size_t kFastWorthFrom = 256;
// The longest part through the fast receiver: unpacking it in place holds the line for at
// most about two thirds of a second, within the 1.1 s the PC gives the next byte.
constexpr unsigned kLongestFastPart = 8192;
// A part halved for unpacking in place packs to under half its length, and is 512 bytes or
// more; halves shorter than that gain less than a change of speed costs.
constexpr std::size_t kPacksWellBelow = 2;
constexpr std::size_t kShortestHalf = 512;

// Address ranges [start, end) in the 64 KB the snapshot's program sees.
struct TRange {
    unsigned start = 0;
    unsigned end = 0;
    bool Holds(unsigned address) const { return address >= start && address < end; }
    bool Meets(const TRange& other) const { return start < other.end && other.start < end; }
};

// The bytes of the address range, as the snapshot's program sees them.
std::vector<std::uint8_t> BytesOf(const TMachineSnapshot& snapshot, TRange range) {
    std::vector<std::uint8_t> bytes;
    for (unsigned address = range.start; address < range.end; ++address) {
        bytes.push_back(snapshot.At(static_cast<std::uint16_t>(address)));
    }
    return bytes;
}

class TPlanner {
  public:
    TPlanner(const TMachineSnapshot& snapshot, bool withFastReceiver)
        : snapshot_(snapshot), fast_(withFastReceiver) {
        const unsigned sp = snapshot.registers.sp == 0 ? 0x10000 : snapshot.registers.sp;
        if (sp < 0x4000 + kTailLength) {
            throw TransferError("The snapshot's stack pointer (" + Hex(snapshot.registers.sp) +
                                ") lies too low for the loader's last " +
                                std::to_string(kTailLength) + " bytes below it.");
        }
        tail_ = {static_cast<unsigned>(sp - kTailLength), sp};
        firstStage_ = {first::kStart, first::kEnd_of_loader};
        fastReceiver_ = {receiver::kStart,
                         static_cast<unsigned>(receiver::kStart + receiver::kCode.size())};
        // The last stage's data in full, with placeholders where its own place shows.
        lastStageLength_ = LastStage({0x4000, 0x4000}, std::nullopt).size() + kLastStageStack;
    }

    TSnapshotLoad Plan() {
        TSnapshotLoad load;
        load.loaderAddress = first::kStart;
        load.loader.assign(first::kCode.begin(), first::kCode.end());
        load.notes = snapshot_.warnings;
        const std::optional<std::uint8_t> runByte = ChooseLastStagePlace();
        if (runByte) {
            load.changedStart = static_cast<std::uint16_t>(tail_.start);
            load.changedLength = kTailLength;
        } else {
            load.changedStart = static_cast<std::uint16_t>(lastStage_.start);
            load.changedLength = tail_.end - lastStage_.start;
        }
        load.notes.push_back(ChangedNote(load));
        if (fast_) {
            // Put in place first, and last given back its own bytes, at the ROM's pace.
            load.stream.push_back(
                ImagePart(static_cast<std::uint16_t>(fastReceiver_.start), receiver::kCode, false));
            StreamImage(load);
            StreamRange(load, fastReceiver_, {lastStage_}, false);
        } else {
            StreamImage(load);
        }
        load.imageBytes += (kRomAreaEnd - kRomAreaStart) + (firstStage_.end - firstStage_.start);
        const std::vector<std::uint8_t> lastStage = LastStage(lastStage_, runByte);
        load.stream.push_back(
            ImagePart(static_cast<std::uint16_t>(lastStage_.start), lastStage, false));
        load.stream.push_back(JumpPart(static_cast<std::uint16_t>(lastStage_.start)));
        return load;
    }

  private:
    std::string ChangedNote(const TSnapshotLoad& load) const {
        std::string note = "The " + std::to_string(load.changedLength) +
                           " bytes below the stack pointer (from " + Hex(load.changedStart) +
                           ") keep the loader's last instructions";
        if (snapshot_.registers.iff1) {
            note += "; an interrupt would overwrite the two nearest anyway";
        }
        if (TRange{0x4000, kScreenEnd}.Meets(tail_)) note += ", some of them on the screen";
        return note + ".";
    }

    bool Reserved(unsigned address) const {
        return TRange{kRomAreaStart, kRomAreaEnd}.Holds(address) || firstStage_.Holds(address) ||
               tail_.Holds(address);
    }

    // A run of equal bytes long enough for the last stage, outside everything the loader
    // needs, preferably off the screen; the run's byte is what refills it at the end.
    // Without one, the last stage goes directly below the tail and stays there.
    std::optional<std::uint8_t> ChooseLastStagePlace() {
        const unsigned top = snapshot_.Is128K() ? 0xC000 : 0x10000;
        std::optional<TRange> onScreen;
        for (unsigned start = 0x4000; start < top;) {
            unsigned end = start;
            const std::uint8_t byte = snapshot_.At(static_cast<std::uint16_t>(start));
            while (end < top && !Reserved(end) &&
                   snapshot_.At(static_cast<std::uint16_t>(end)) == byte) {
                ++end;
            }
            if (end - start >= lastStageLength_) {
                const TRange run{start, start + static_cast<unsigned>(lastStageLength_)};
                if (start >= kScreenEnd) {
                    lastStage_ = run;
                    return byte;
                }
                if (!onScreen) onScreen = run;
            }
            start = std::max(end, start + 1);
        }
        if (onScreen) {
            lastStage_ = *onScreen;
            return snapshot_.At(static_cast<std::uint16_t>(onScreen->start));
        }
        lastStage_ = {static_cast<unsigned>(tail_.start - lastStageLength_), tail_.start};
        if (tail_.start < 0x4000 + lastStageLength_ || lastStage_.end > top ||
            lastStage_.Meets({kRomAreaStart, kRomAreaEnd}) || lastStage_.Meets(firstStage_)) {
            throw TransferError(
                "The snapshot leaves the loader no place for its last stage: no run of " +
                std::to_string(lastStageLength_) +
                " equal bytes in its RAM, and the system variables or the loader lie below "
                "its stack pointer (" +
                Hex(snapshot_.registers.sp) + ").");
        }
        return std::nullopt;
    }

    // Every RAM byte but those the last stage restores or covers: the screen first, so the
    // picture shows while the rest comes.
    void StreamImage(TSnapshotLoad& load) const {
        const unsigned top = snapshot_.Is128K() ? 0xC000 : 0x10000;
        std::vector<TRange> kept = {TRange{kRomAreaStart, kRomAreaEnd}, firstStage_, lastStage_};
        if (fast_) kept.push_back(fastReceiver_);
        StreamRange(load, {0x4000, top}, kept, fast_);
        if (!snapshot_.Is128K()) return;
        for (int bank : {0, 1, 3, 4, 6, 7}) {
            load.stream.push_back(PagePart(static_cast<std::uint8_t>(0x10 | bank)));
            const TMemoryBank& bytes = snapshot_.banks[static_cast<std::size_t>(bank)];
            StreamBytes(load, 0xC000, bytes, fast_);
        }
    }

    // The bytes of range but those in kept, in parts between them.
    void StreamRange(TSnapshotLoad& load, TRange range, const std::vector<TRange>& kept,
                     bool fast) const {
        unsigned start = range.start;
        for (unsigned address = range.start; address <= range.end; ++address) {
            const bool skip =
                address == range.end ||
                std::any_of(kept.begin(), kept.end(), [&](TRange k) { return k.Holds(address); });
            if (!skip) continue;
            if (address > start) {
                StreamBytes(load, start, BytesOf(snapshot_, {start, address}), fast);
            }
            start = address + 1;
        }
    }

    // Bytes for address, in one part, or with fast in parts short enough for the receiver.
    static void StreamBytes(TSnapshotLoad& load, unsigned address,
                            std::span<const std::uint8_t> bytes, bool fast) {
        const std::size_t longest = fast ? kLongestFastPart : bytes.size();
        for (std::size_t at = 0; at < bytes.size(); at += longest) {
            StreamPart(load, address + static_cast<unsigned>(at),
                       bytes.subspan(at, std::min(longest, bytes.size() - at)), fast);
        }
        load.imageBytes += bytes.size();
    }

    // A part that packs well but cannot be unpacked in place (its end packs worse than its
    // start, so the writing would overtake the reading) goes as two halves, which may.
    static void StreamPart(TSnapshotLoad& load, unsigned address,
                           std::span<const std::uint8_t> bytes, bool fast) {
        TStreamPart part = ImagePart(static_cast<std::uint16_t>(address), bytes, fast);
        const bool inPlace = part.fast && !part.fast->then.empty();
        const bool packsWell = part.romPace.size() * kPacksWellBelow < bytes.size();
        if (fast && !inPlace && packsWell && bytes.size() >= 2 * kShortestHalf) {
            const std::size_t half = bytes.size() / 2;
            StreamPart(load, address, bytes.first(half), fast);
            StreamPart(load, address + static_cast<unsigned>(half), bytes.subspan(half), fast);
            return;
        }
        if (part.romPace.size() < kFastWorthFrom) part.fast.reset();
        load.stream.push_back(std::move(part));
    }

    std::array<std::uint8_t, kTailLength> Tail() const {
        const TZ80Registers& r = snapshot_.registers;
        // R counts on through LD A,n, EI or DI and RET before the program's first fetch.
        const std::uint8_t rBeforeTail =
            static_cast<std::uint8_t>(((r.r - 3) & 0x7F) | (r.r & 0x80));
        return {0xED,
                0xB0,  // LDIR: refill the last stage's place
                0xC1,
                0xD1,
                0xE1,
                0xF1,  // POP BC, DE, HL, AF
                0xED,
                0x4F,  // LD R,A
                0x3E,
                static_cast<std::uint8_t>(r.af >> 8),             // LD A,n
                static_cast<std::uint8_t>(r.iff1 ? 0xFB : 0xF3),  // EI or DI
                0xC9,                                             // RET
                static_cast<std::uint8_t>(r.bc),
                static_cast<std::uint8_t>(r.bc >> 8),
                static_cast<std::uint8_t>(r.de),
                static_cast<std::uint8_t>(r.de >> 8),
                static_cast<std::uint8_t>(r.hl),
                static_cast<std::uint8_t>(r.hl >> 8),
                static_cast<std::uint8_t>(r.af),
                rBeforeTail,
                static_cast<std::uint8_t>(r.pc),
                static_cast<std::uint8_t>(r.pc >> 8)};
    }

    // The last stage's code with its data, for place; runByte is what refills place at the
    // end, if it is a run of the snapshot's.
    std::vector<std::uint8_t> LastStage(TRange place, std::optional<std::uint8_t> runByte) const {
        std::vector<std::uint8_t> out(last::kCode.begin(), last::kCode.end());
        const auto patch = [&](std::size_t at, unsigned value) {
            out[at] = static_cast<std::uint8_t>(value);
            out[at + 1] = static_cast<std::uint8_t>(value >> 8);
        };
        patch(last::kTail_stack + 1u, tail_.start + kTailCodeLength);
        patch(last::kTail_jump + 1u, tail_.start);
        PutWord(out, place.end);  // its stack, in the spare room at the end of its place
        const TRange romArea{kRomAreaStart, kRomAreaEnd};
        for (const TRange& range : {romArea, firstStage_}) {
            PutWord(out, range.start);
            const std::vector<std::uint8_t> packed = PackBlock(BytesOf(snapshot_, range));
            out.insert(out.end(), packed.begin(), packed.end());
        }
        PutWord(out, 0);
        out.push_back(snapshot_.ulaOutput);
        out.push_back(snapshot_.Is128K() ? 1 : 0);
        if (snapshot_.Is128K()) {
            out.push_back(snapshot_.pagingPort);
            out.insert(out.end(), snapshot_.soundRegisters.begin(), snapshot_.soundRegisters.end());
            out.push_back(snapshot_.soundRegisterSelected);
        }
        const TZ80Registers& r = snapshot_.registers;
        out.push_back(r.i);
        out.push_back(r.interruptMode);
        PutWord(out, tail_.start);
        const std::array<std::uint8_t, kTailLength> tail = Tail();
        out.insert(out.end(), tail.begin(), tail.end());
        PutWord(out, place.start);
        out.push_back(runByte.value_or(0));
        for (unsigned word : {r.afAlt, r.bcAlt, r.deAlt, r.hlAlt, r.ix, r.iy}) PutWord(out, word);
        // The tail's LDIR refills the place from its first byte; without a run it copies
        // one byte onto itself.
        const unsigned length = place.end - place.start;
        PutWord(out, place.start);
        PutWord(out, runByte ? place.start + 1 : place.start);
        PutWord(out, runByte ? length - 1 : 1);
        return out;
    }

    const TMachineSnapshot& snapshot_;
    bool fast_;
    TRange fastReceiver_;
    TRange tail_;
    TRange firstStage_;
    TRange lastStage_;
    std::size_t lastStageLength_ = 0;
};

}  // namespace

TSnapshotLoad PlanSnapshotLoad(const TMachineSnapshot& snapshot, bool withFastReceiver) {
    TPlanner planner(snapshot, withFastReceiver);
    TSnapshotLoad load = planner.Plan();
    load.packedBytes = RomPaceStream(load).size();
    return load;
}

std::vector<std::uint8_t> RomPaceStream(const TSnapshotLoad& load) {
    std::vector<std::uint8_t> stream;
    for (const TStreamPart& part : load.stream) {
        stream.insert(stream.end(), part.romPace.begin(), part.romPace.end());
    }
    return stream;
}

bool UsesFastReceiver(const TSnapshotLoad& load) {
    return std::any_of(load.stream.begin(), load.stream.end(),
                       [](const TStreamPart& part) { return part.fast.has_value(); });
}
