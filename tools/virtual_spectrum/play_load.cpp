/*
 * Plays the Spectrum side of LOAD *"b". It reads a nine-byte header, then the length that header
 * gives, for as many blocks as the settings ask. It honours pauses before chosen blocks and an
 * optional limit on bytes taken. TLoader holds the growing stream and the result. Each Take reads
 * through the port until it has its bytes, the port's wait ends otherwise, or the stop is reached.
 * SplitBlocks and DataOnly later cut a taken stream, whole or cut short, back into blocks and
 * their data.
 */
#include "play_load.h"

#include <algorithm>

namespace {

class TLoader {
  public:
    TLoader(TVirtualPort& port, const TLoadSettings& settings, const TDeadline& deadline)
        : port_(port), settings_(settings), deadline_(deadline) {}

    // Takes nothing for the pause; false when the deadline comes first.
    bool Pause(std::chrono::milliseconds pause) {
        // A deadline that comes before the pause ends marks the load as timed out.
        if (deadline_.SleepUntil(TDeadline::Clock::now() + pause)) return true;
        result.end = TEnd::TimedOut;
        return false;
    }

    // Takes count more bytes, or fewer when the stop comes first.
    bool Take(std::size_t count) {
        if (settings_.stopAfter) {
            // count is clipped here, so the stream never grows past stopAfter and this subtraction
            // cannot wrap. With stopAfter 100, 9 bytes taken and a header asking for 6912, allowed
            // is 91 and stopped is set.
            const std::size_t allowed = *settings_.stopAfter - result.stream.size();
            if (count > allowed) {
                result.stopped = true;
                count = allowed;
            }
        }
        const std::size_t wanted = result.stream.size() + count;
        std::uint8_t buffer[4096];
        while (result.stream.size() < wanted) {
            std::size_t got = 0;
            // Bytes from a partial read are kept even when the port ends, so a stream cut short
            // holds every byte that arrived.
            result.end = port_.ReadSome(
                buffer, std::min(sizeof buffer, wanted - result.stream.size()), got, deadline_);
            result.stream.insert(result.stream.end(), buffer, buffer + got);
            if (result.end != TEnd::Done) return false;
        }
        // Reaching the stop returns false, which ends the block loop, while end stays Done.
        return !result.stopped;
    }

    TLoadResult result;

  private:
    TVirtualPort& port_;
    const TLoadSettings& settings_;
    const TDeadline& deadline_;
};

}  // namespace

TLoadResult PlayLoad(TVirtualPort& port, const TLoadSettings& settings, const TDeadline& deadline) {
    TLoader loader(port, settings, deadline);
    bool whole = true;
    // The loop stops at the first block not taken whole.
    for (unsigned block = 0; block < settings.blocks && whole; ++block) {
        // --pause-before numbers blocks from 1, hence block + 1.
        if (const auto pause = settings.pauseBefore.find(block + 1);
            pause != settings.pauseBefore.end() && !loader.Pause(pause->second)) {
            return loader.result;
        }
        const std::size_t at = loader.result.stream.size();
        whole = loader.Take(TBlockHeader::kSize);
        if (whole) {
            TBlockHeader header;
            // The header is read back from the stream at its offset, because Take only appends.
            std::copy_n(loader.result.stream.begin() + static_cast<std::ptrdiff_t>(at),
                        TBlockHeader::kSize, header.bytes.begin());
            whole = loader.Take(header.Length());
        }
    }
    // A stop with the port still open waits, for as long as the whole deadline allows, for the PC
    // to close its end, and that becomes the result's end. A whole load lingers at most
    // settings.linger, and that wait's outcome is not recorded.
    if (loader.result.stopped && loader.result.end == TEnd::Done) {
        loader.result.end = port.WaitForPeerClose(deadline);
    } else if (whole) {
        port.WaitForPeerClose(deadline.Within(settings.linger));
    }
    return loader.result;
}

std::vector<TLoadedBlock> SplitBlocks(const TBytes& stream) {
    std::vector<TLoadedBlock> blocks;
    std::size_t at = 0;
    while (at < stream.size()) {
        TLoadedBlock block;
        block.offset = at;
        // The last block may end inside its header. For example, 9 + 6912 + 5 bytes give a second
        // block with headerBytes 5 and no data measured.
        block.headerBytes = std::min<std::size_t>(TBlockHeader::kSize, stream.size() - at);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), block.headerBytes,
                    block.header.bytes.begin());
        at += block.headerBytes;
        if (block.headerBytes == TBlockHeader::kSize) {
            // Data cut short is counted only as far as the stream goes.
            block.dataBytes = std::min<std::size_t>(block.header.Length(), stream.size() - at);
            at += block.dataBytes;
        }
        blocks.push_back(block);
    }
    return blocks;
}

TBytes DataOnly(const TBytes& stream) {
    TBytes data;
    for (const TLoadedBlock& block : SplitBlocks(stream)) {
        const auto first =
            stream.begin() + static_cast<std::ptrdiff_t>(block.offset + block.headerBytes);
        data.insert(data.end(), first, first + static_cast<std::ptrdiff_t>(block.dataBytes));
    }
    return data;
}
