/*
 * Turns a tape image and the --blocks, --start and --keep-loader options into a send plan, and
 * prints a tape's rows. ReadTapeListing reads the image into rows and notes. PlanChosenRows picks
 * rows from a --blocks list, or else takes the rows ticked by default. It then attaches --start
 * addresses to headerless rows and hands the choice to PlanTapeSend. Problems in the options and
 * errors from the tape library alike are raised as usage errors.
 */
#include "tape_choice.h"

#include <algorithm>
#include <charconv>
#include <iomanip>

#include "errors.h"
#include "exit_codes.h"

namespace {

// The whole text must parse as a number of at least 1, so an empty text, a trailing character or a
// 0 all fail; the message quotes the full --blocks list.
int RowNumber(std::string_view text, const std::string& blocks) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1) {
        ThrowUsage("--blocks takes block numbers such as 1,3-4, not " + blocks);
    }
    return number;
}

}  // namespace

TTapeListing ReadTapeListing(const std::string& path) {
    try {
        TTapeImage image = ReadTapeImage(path);
        return {TapeRows(image), std::move(image.notes)};
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    }
}

namespace {

// Each part of the list is checked against the tape before any is expanded, so that the
// message names the number that is wrong rather than a block the range passes through.
TTapeSendChoice ChooseRows(const std::string& blocks, std::size_t rowCount) {
    TTapeSendChoice choice;
    std::string_view rest = blocks;
    while (!rest.empty()) {
        // Each part runs to the next comma; dropping one more than its length also drops the
        // comma, and min stops at the end when there is none. E.g. "1,3-4" gives "1" and then
        // "3-4", while a doubled comma gives an empty part that RowNumber refuses.
        const std::string_view part = rest.substr(0, rest.find(','));
        rest.remove_prefix(std::min(rest.size(), part.size() + 1));
        // Without a dash the part is one block; "3-4" gives first 3 and last 4, and "3-" fails on
        // its empty second number.
        const std::size_t dash = part.find('-');
        const int first = RowNumber(part.substr(0, dash), blocks);
        const int last =
            dash == std::string_view::npos ? first : RowNumber(part.substr(dash + 1), blocks);
        if (last < first) {
            ThrowUsage("--blocks " + std::string(part) + " runs backwards; write " +
                       std::to_string(last) + "-" + std::to_string(first));
        }
        // Only last is checked against the tape, since first is at least 1 and no greater than
        // last.
        if (static_cast<std::size_t>(last) > rowCount) {
            ThrowUsage("--blocks " + std::string(part) + ": block " + std::to_string(last) +
                       " is not on the tape (it has " + std::to_string(rowCount) + ")");
        }
        // Numbers are appended as given, so "1,1-2" chooses block 1 twice.
        for (int number = first; number <= last; ++number) {
            choice.rows.push_back({number, std::nullopt});
        }
    }
    return choice;
}

// A block with a header of its own loads where its header says: an address given for it
// would be silently lost.
void RefuseStartOfHeaderedRow(const TTapeRow& row) {
    // Only a row that needs a start address may take one; otherwise the message quotes the address
    // its header already gives, when it has one.
    if (row.needsStartAddress) return;
    std::string says = "--start " + std::to_string(row.number) + ":ADDRESS: block " +
                       std::to_string(row.number) + " has a header of its own";
    if (row.startAddress) says += " and loads at " + std::to_string(*row.startAddress);
    ThrowUsage(says + "; --start is for blocks without one");
}

}  // namespace

TTapeSendPlan PlanChosenRows(const std::vector<TTapeRow>& rows,
                             const std::optional<std::string>& blocks,
                             const std::map<int, std::uint16_t>& starts, bool keepLoader) {
    TTapeSendChoice choice;
    // A --blocks list replaces the default choice entirely.
    if (blocks) {
        choice = ChooseRows(*blocks, rows.size());
    } else {
        for (const TTapeRow& row : rows) {
            if (row.tickedByDefault) choice.rows.push_back({row.number, std::nullopt});
        }
    }
    // The loader is rewritten unless --keep-loader is given.
    choice.rewriteLoader = !keepLoader;
    // starts is a map, so addresses are applied in block order, each to the first chosen row with
    // that number.
    for (const auto& [number, address] : starts) {
        const auto row = std::find_if(
            choice.rows.begin(), choice.rows.end(),
            [number = number](const TChosenRow& chosen) { return chosen.number == number; });
        if (row == choice.rows.end()) {
            ThrowUsage("--start gives an address for block " + std::to_string(number) +
                       ", which is not sent");
        }
        // rows is indexed by number less one, so block 1 is rows[0].
        RefuseStartOfHeaderedRow(rows[static_cast<std::size_t>(number) - 1]);
        row->startAddress = address;
    }
    try {
        // Errors that PlanTapeSend raises for the choice are usage errors too.
        return PlanTapeSend(rows, choice);
    } catch (const TransferError& error) {
        ThrowUsage(error.what());
    }
}

void PrintTapeListing(const TTapeListing& listing, std::ostream& out) {
    for (const std::string& note : listing.notes) out << note << '\n';
    // Each column as wide as its widest entry, two spaces between, so none run together.
    std::size_t kindWidth = 0;
    std::size_t nameWidth = 0;
    for (const TTapeRow& row : listing.rows) {
        kindWidth = std::max(kindWidth, row.kind.size());
        // The name width adds two for the quotes the name is printed in.
        nameWidth = std::max(nameWidth, row.name.size() + 2);
    }
    for (const TTapeRow& row : listing.rows) {
        // The number is right-aligned in three places, kind and name are left-aligned to their
        // widths, and the length is right-aligned in seven.
        out << std::setw(3) << row.number << "  " << std::left
            << std::setw(static_cast<int>(kindWidth)) << row.kind << "  "
            << std::setw(static_cast<int>(nameWidth))
            << (row.name.empty() ? "" : "\"" + row.name + "\"") << std::right << std::setw(7)
            << row.length << " bytes";
        // The start address and the autostart line are added only for rows that have them.
        if (row.startAddress) out << "  at " << *row.startAddress;
        if (row.autostartLine) out << "  line " << *row.autostartLine;
        // Rows left out by default say why, so the user knows what --blocks would have to add.
        if (!row.tickedByDefault) out << "  (not sent by default: " << row.reason << ")";
        out << '\n';
    }
}
