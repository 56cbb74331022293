#pragma once

#include <cstdint>
#include <string>

#include "block_header.h"
#include "file_kinds.h"
#include "time_of_day.h"
#include "transfer_file.h"

// The one record of transfer flags, counters, file and clock, shared by the receive, the
// send, the conversions and the window. Passed explicitly; never a global.
struct TTransferState {
    TBlockHeader header;
    bool receiving = false;
    bool sending = false;
    int direction = 0;  // 1 after a receive was started, 2 after a send; never reset
    std::int32_t byteCount = 0;
    std::string fileName;
    TTransferFile transferFile;
    TSaveFormat saveFormat = TSaveFormat::Snapshot;  // what a receive writes, by the name
    TTimeOfDay startTime;
    TTimeOfDay endTime;
    std::int64_t startDay = 0;
    std::int64_t endDay = 0;
    std::int64_t elapsedMs = 0;
    long double rate = 0;

    bool Busy() const { return receiving || sending; }
};
