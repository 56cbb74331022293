#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "errors.h"
#include "send_control.h"
#include "send_session.h"
#include "transfer_context.h"

// A one-line BASIC program, 10 LOAD *"b"CODE, that runs itself and fetches the code block.
inline constexpr std::array<std::uint8_t, 20> CodeAutoloader = {
    0,   11, 0,  5,  93, 11,  0, 10, 0,  // header: program, 11 bytes, autostart 10
    0,   10, 7,  0,                      // line 10, 7 bytes
    239, 42, 34, 98, 34, 175, 13};       // LOAD *"b"CODE, end of line

// Sends the file at path byte by byte and returns how the send ended. A byte the
// Spectrum does not take ends it with "Transfer Error" and the reason in the log, a control that
// says stop with "Transfer cancelled". Any other failure ends it cleanly (port and file closed,
// progress reset, sending clear) and is rethrown.
TSendOutcome SendFile(TTransferContext& context, const TLineSettings& settings,
                      const std::string& path, bool autoload, ISendControl& control);
