#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "send_control.h"
#include "serial_link.h"
#include "spectrum/fast_receiver.h"

// How long the fast receiver waits for a block's first byte: rounds of 256 polls, 150 T
// each, at 3.5 MHz.
inline constexpr std::chrono::milliseconds kFastFirstByteWait(
    spectrum::fast_receiver::kFirst_byte_rounds * 256 * 150 / 3500);

// The stream for the Spectrum's fast receiver (spectrum/fast_receiver.asm), on a port already
// set to baud: block by block, each followed by its check bytes and written whole (the
// Spectrum's CTS paces it), then the Spectrum's answer awaited, which counts only with the
// check byte for this block and try (FastAnswerCheck). A block goes again after a NAK;
// after as many NAKs in a row as the receiver allows, both ends give up the fast path and
// the rest goes at the ROM's pace. An answer that does not come or does not check, or one
// that says the receiver heard nothing in its try, leaves the PC unsure whether the
// Spectrum took the block (its ACK lost) or still waits for it (its NAK lost): the PC then
// sends nothing more at this speed, waits until the receiver has surely given up, and gives
// up too, so that nothing it sends later at the ROM's pace can reach the receiver. The rest,
// sent from the PC's own count, rewrites what the Spectrum may have taken beyond it with
// the same bytes.
//
// The control is asked while an answer is awaited; taken hears of each block the Spectrum
// has taken.
struct TFastSendOutcome {
    std::size_t bytesTaken = 0;  // from the start of the stream, in whole blocks
    unsigned resends = 0;
    bool fellBack = false;
    bool answerLost = false;  // why it fell back: an answer did not come, or not as sent
    bool stopped = false;     // by the control
};

TFastSendOutcome SendFast(ISerialLink& link, std::span<const std::uint8_t> stream, int baud,
                          ISendControl& control,
                          const std::function<void(std::size_t bytesTaken)>& taken = {});
