#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outgoing_block.h"
#include "tape_rows.h"

// A row of the tape the user chose to send; rows that need one carry a start address.
struct TChosenRow {
    int number = 0;
    std::optional<std::uint16_t> startAddress;
};

struct TTapeSendChoice {
    std::vector<TChosenRow> rows;
    bool rewriteLoader = true;  // make BASIC loaders load from the serial line
};

// Why length bytes cannot be loaded at start (into the ROM, or past the top of memory);
// empty when they can.
std::string StartAddressProblem(std::uint16_t start, std::size_t length);

// What a tape send puts on the line, in the order of the tape, and the log lines of the
// loader rewrite. A choice that cannot be sent as it is (no row, a row that is not
// sendable, a missing or unusable start address) throws TransferError.
struct TTapeSendPlan {
    std::vector<TOutgoingBlock> blocks;
    std::vector<std::string> notes;
};
TTapeSendPlan PlanTapeSend(const std::vector<TTapeRow>& rows, const TTapeSendChoice& choice);
