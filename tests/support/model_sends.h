#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "byte_streams.h"
#include "line_model.h"

// The kinds of send the engine makes, each run over the line model.
enum class TModelSend {
    SingleFile,          // a 6921-byte snapshot file as it is
    ScreenBehindLoader,  // a bare screen behind the autoloader, which runs in between
    TapeWithPauses,      // three 4000-byte blocks, the loader pausing 3 s before 2 and 3
};

std::string ModelSendName(TModelSend kind);

struct TModelSendResult {
    std::string lastMessage;  // the log's last line, as the user reads it
    Bytes sent;               // every byte the send meant the Spectrum to take, in order
    Bytes taken;              // what the Spectrum took
    std::size_t lost = 0;     // bytes the line lost
    double paceKept = 0;      // the share of the Interface 1's pace, pauses left out
};

// Sends kind through the engine over a line model of the adapter class at baud, the
// Spectrum doing what script says on top of the pauses kind brings.
// driverPoll: see TLineModel::SetDriverPoll.
TModelSendResult SendOverLineModel(TAdapterClass adapter, int baud, TModelSend kind,
                                   TSpectrumScript script = {},
                                   std::chrono::microseconds driverPoll = {});
