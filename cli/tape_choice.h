#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tape_rows.h"
#include "tape_send.h"

// The rows of the tape at path, as the window's block dialog lists them, and its notes.
// A file that is not a readable tape is a usage error.
struct TTapeListing {
    std::vector<TTapeRow> rows;
    std::vector<std::string> notes;
};
TTapeListing ReadTapeListing(const std::string& path);

// --blocks "1,3-4" (none: the rows ticked by default), --start N:ADDRESS for headerless
// rows and --keep-loader as a plan; a choice that cannot be sent is a usage error.
TTapeSendPlan PlanChosenRows(const std::vector<TTapeRow>& rows,
                             const std::optional<std::string>& blocks,
                             const std::map<int, std::uint16_t>& starts, bool keepLoader);

// One line a row: number, kind, name, length, start or line, and why it is not sent by
// default.
void PrintTapeListing(const TTapeListing& listing, std::ostream& out);
