#pragma once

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

// --blocks "1,3-4" (empty: the rows ticked by default) and --keep-loader as a choice.
TTapeSendChoice ChooseTapeRows(const std::vector<TTapeRow>& rows, const std::string& blocks,
                               bool keepLoader);

// One line a row: number, kind, name, length, start or line, and why it is not sent by
// default.
void PrintTapeListing(const TTapeListing& listing, std::ostream& out);
