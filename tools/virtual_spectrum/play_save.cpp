/*
 * Sends a stream as SAVE *"b" would. PlaySave waits for the PC's end to open and settle, then
 * writes the stream in chunks, each paced by LineTime when a baud rate is set. At the end it
 * lingers until the PC closes its end.
 */
#include "play_save.h"

#include <algorithm>

std::chrono::microseconds LineTime(std::size_t bytes, unsigned baud) {
    constexpr unsigned long long kBitsPerByte = 11;
    // The multiplication comes before the division so no microseconds are lost: 64 bytes at 9600
    // baud give 64*11*1000000/9600 = 73333.
    return std::chrono::microseconds(bytes * kBitsPerByte * 1'000'000ULL / baud);
}

TSaveResult PlaySave(TVirtualPort& port, const TBytes& stream, const TSaveSettings& settings,
                     const TDeadline& deadline) {
    TSaveResult result;
    result.end = port.WaitForPeer(deadline, settings.settle);
    if (result.end != TEnd::Done) return result;

    const auto started = std::chrono::steady_clock::now();
    while (result.sent < stream.size() && result.end == TEnd::Done) {
        const std::size_t count = std::min(settings.chunkSize, stream.size() - result.sent);
        if (settings.baud > 0) {
            // Times count from the start of sending, so time spent inside Write is absorbed rather
            // than added chunk after chunk.
            if (!deadline.SleepUntil(started + LineTime(result.sent + count, settings.baud))) {
                result.end = TEnd::TimedOut;
                break;
            }
        }
        result.end = port.Write(stream.data() + result.sent, count, result.sent, deadline);
    }
    // Only a send that wholly went lingers; after a hang-up or a timeout the port is left at once.
    if (result.end == TEnd::Done) port.WaitForPeerClose(deadline.Within(settings.linger));
    return result;
}
