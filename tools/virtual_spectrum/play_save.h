#pragma once

#include <chrono>
#include <cstddef>

#include "block_stream.h"
#include "deadline.h"
#include "virtual_port.h"

struct TSaveSettings {
    std::size_t chunkSize = 64;
    unsigned baud = 0;  // 0: as fast as the PC's end takes the bytes
    std::chrono::milliseconds settle{500};
    std::chrono::milliseconds linger{2000};
};

struct TSaveResult {
    TEnd end = TEnd::Done;
    std::size_t sent = 0;
};

// Plays SAVE *"b": waits until the PC's end is open and settled, sends the stream in chunks
// (each one released when its last byte would have crossed the line at the baud rate), then
// keeps the port open until the PC closes its end or linger passes, since closing the
// pseudo-terminal would throw away whatever the PC has not read yet.
TSaveResult PlaySave(TVirtualPort& port, const TBytes& stream, const TSaveSettings& settings,
                     const TDeadline& deadline);

// How long the first `bytes` bytes take on the line: 11 bits each, as the Interface 1 sends
// them (a start bit, 8 data bits, 2 stop bits).
std::chrono::microseconds LineTime(std::size_t bytes, unsigned baud);
