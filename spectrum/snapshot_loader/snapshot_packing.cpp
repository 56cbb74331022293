/*
 * Compresses a block into literal runs and copies of earlier bytes for the Spectrum-side loader,
 * and checks whether the result can be unpacked over its own destination. PackBlock walks the
 * block once, asking TCopyFinder for the longest earlier match and adding each position to its
 * hash chains once; bytes with no copy of four or more collect until a copy or the end flushes
 * them. InPlaceStart replays the loader's reads and writes with the tokens at the block's end.
 */
#include "snapshot_packing.h"

#include <algorithm>
#include <array>

namespace {

// Token bytes 0x00-0x7F start a literal run of token+1 bytes; a copy of 4 to 129 bytes is its
// length plus 0x7D, 0x81-0xFE, leaving 0xFF for kEnd.
constexpr std::size_t kLongestLiteralRun = 128;
constexpr std::size_t kShortestCopy = 4;  // a copy token takes three bytes itself
constexpr std::size_t kLongestCopy = 129;
constexpr std::size_t kFarthestCopy = 65535;
constexpr std::size_t kCandidatesTried = 96;
constexpr std::uint8_t kEnd = 0xFF;

struct TCopy {
    std::size_t length = 0;
    std::size_t distance = 0;
};

// Earlier places that start with the same three bytes, newest first, through hash chains.
class TCopyFinder {
  public:
    explicit TCopyFinder(std::span<const std::uint8_t> bytes)
        : bytes_(bytes), previous_(bytes.size(), kNone) {
        heads_.fill(kNone);
    }

    TCopy Longest(std::size_t at) const {
        TCopy best;
        if (at + 3 > bytes_.size()) return best;
        const std::size_t limit = std::min(kLongestCopy, bytes_.size() - at);
        std::size_t candidate = heads_[Hash(at)];
        for (std::size_t tried = 0; candidate != kNone && tried < kCandidatesTried;
             ++tried, candidate = previous_[candidate]) {
            if (at - candidate > kFarthestCopy) break;
            // A match may run past at into bytes it copies itself, as with distance 1 over equal
            // bytes.
            std::size_t length = 0;
            while (length < limit && bytes_[candidate + length] == bytes_[at + length]) ++length;
            if (length > best.length) best = {length, at - candidate};
            if (length == limit) break;
        }
        return best;
    }

    void Add(std::size_t at) {
        if (at + 3 > bytes_.size()) return;
        const std::size_t hash = Hash(at);
        previous_[at] = heads_[hash];
        heads_[hash] = at;
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t Hash(std::size_t at) const {
        return (bytes_[at] * 0x9E5u ^ bytes_[at + 1] * 0x3Bu ^ bytes_[at + 2]) & 0xFFFu;
    }

    std::span<const std::uint8_t> bytes_;
    std::array<std::size_t, 4096> heads_{};
    std::vector<std::size_t> previous_;
};

// At most 128 bytes a run, each after its length minus one: 300 literals give headers 0x7F, 0x7F,
// 0x2B.
void FlushLiterals(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> literals) {
    while (!literals.empty()) {
        const std::size_t run = std::min(literals.size(), kLongestLiteralRun);
        out.push_back(static_cast<std::uint8_t>(run - 1));
        out.insert(out.end(), literals.begin(), literals.begin() + static_cast<long>(run));
        literals = literals.subspan(run);
    }
}

}  // namespace

std::vector<std::uint8_t> PackBlock(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    TCopyFinder finder(bytes);
    std::size_t literalStart = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        TCopy copy = finder.Longest(at);
        // One step of lazy matching: a longer copy from the next byte is worth a literal.
        if (copy.length >= kShortestCopy && at + 1 < bytes.size()) {
            // at joins the chains first, so the search from at+1 can find a copy at distance 1.
            finder.Add(at);
            const TCopy next = finder.Longest(at + 1);
            // The extra literal costs a byte, so a gain of two is needed: a copy of 5 here loses
            // to one of 7 from the next byte.
            if (next.length > copy.length + 1) {
                ++at;
                copy = next;
                finder.Add(at);
            }
        } else {
            finder.Add(at);
        }
        if (copy.length < kShortestCopy) {
            ++at;
            continue;
        }
        FlushLiterals(out, bytes.subspan(literalStart, at - literalStart));
        out.push_back(static_cast<std::uint8_t>(copy.length + 0x7D));
        out.push_back(static_cast<std::uint8_t>(copy.distance));
        out.push_back(static_cast<std::uint8_t>(copy.distance >> 8));
        for (std::size_t i = 1; i < copy.length; ++i) finder.Add(at + i);
        at += copy.length;
        literalStart = at;
    }
    FlushLiterals(out, bytes.subspan(literalStart));
    out.push_back(kEnd);
    return out;
}

std::optional<std::size_t> InPlaceStart(std::span<const std::uint8_t> packed, std::size_t length) {
    const std::size_t tokens = packed.size() - 1;
    if (tokens >= length) return std::nullopt;
    const std::size_t start = length - tokens;
    // The reading is at start + read, the writing at written, both from the block's start.
    std::size_t read = 0;
    std::size_t written = 0;
    while (read < tokens) {
        const std::uint8_t token = packed[read++];
        if (token < 0x80) {
            for (int n = token + 1; n > 0; --n) {
                ++read;
                // A literal byte may land on the token byte just read but not on any byte still
                // unread.
                if (written++ >= start + read) return std::nullopt;
            }
        } else {
            read += 2;
            written += token - 0x7Du;
            if (written > start + read) return std::nullopt;
        }
        // Where they meet, the loader takes the block to be done.
        if (read < tokens && written >= start + read) return std::nullopt;
    }
    // Example: 200 zero bytes pack to 00 00 FE 01 00 C3 01 00 FF; the eight tokens start at 192
    // and the final copy ends at written 200 = start+read.
    return start;
}
