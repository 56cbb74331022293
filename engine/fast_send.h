#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "send_control.h"
#include "serial_link.h"

// The stream for the Spectrum's fast receiver (spectrum/fast_receiver.asm), on a port already
// set to its speed: block by block, each followed by its check bytes and written whole (the
// Spectrum's CTS paces it), then the Spectrum's ACK or NAK awaited. A block is sent again
// after a NAK or no answer within answerLimit; after as many refusals in a row as the
// receiver allows, both ends give up the fast path and the rest goes at the ROM's pace.
// When an ACK is lost, the Spectrum has taken a block the PC sends again: it refuses it as
// the wrong block, and gives up one block further on than the PC, whose rest then rewrites
// that block.
// The control is asked while an answer is awaited; taken hears of each block the Spectrum
// has taken.
struct TFastSendOutcome {
    std::size_t bytesTaken = 0;  // from the start of the stream, in whole blocks
    unsigned resends = 0;
    bool fellBack = false;
    bool stopped = false;  // by the control
};

TFastSendOutcome SendFast(ISerialLink& link, std::span<const std::uint8_t> stream,
                          std::chrono::milliseconds answerLimit, ISendControl& control,
                          const std::function<void(std::size_t bytesTaken)>& taken = {});
