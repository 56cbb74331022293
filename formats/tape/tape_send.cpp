/*
 * Turns the user's choice of tape rows into the ordered blocks to put on the line, plus the log
 * lines of any loader rewrite. PlanTapeSend sorts the choice into tape order and checks each pick
 * through ChosenRow. It then gives each row one of three forms: a header built at the user's start
 * address, a rewritten BASIC loader, or the row's own header and data. Any unusable pick throws
 * TransferError, so a plan comes back only when every chosen row can be sent.
 */
#include "tape_send.h"

#include <algorithm>

#include "errors.h"
#include "loader_rewrite.h"
#include "tape_header.h"

namespace {

// One past the highest address; StartAddressProblem checks start plus length against it.
constexpr std::size_t kMemoryTop = 65536;

std::string RowText(int number) {
    return "Block " + std::to_string(number);
}

const TTapeRow& ChosenRow(const std::vector<TTapeRow>& rows, const TChosenRow& chosen) {
    // Row numbers start at 1: with 5 rows, 1 to 5 pass and 0 or 6 throw.
    if (chosen.number < 1 || static_cast<std::size_t>(chosen.number) > rows.size()) {
        throw TransferError(RowText(chosen.number) + " is not on the tape");
    }
    const TTapeRow& row = rows[static_cast<std::size_t>(chosen.number) - 1];
    if (!row.sendable) {
        throw TransferError(RowText(chosen.number) + " cannot be sent: " + row.reason);
    }
    return row;
}

TOutgoingBlock BlockAtStartAddress(const TTapeRow& row, std::optional<std::uint16_t> start) {
    if (!start) throw TransferError(RowText(row.number) + " needs a start address");
    const std::string problem = StartAddressProblem(*start, row.data.size());
    if (!problem.empty()) throw TransferError(RowText(row.number) + ": " + problem);
    return {BytesHeaderAt(*start, static_cast<std::uint16_t>(row.data.size())), row.data};
}

}  // namespace

std::string StartAddressProblem(std::uint16_t start, std::size_t length) {
    if (start < kScreenStart) {
        return "a start address below " + std::to_string(kScreenStart) + " lies in the ROM";
    }
    // A block may end exactly at the top: 64936 + 600 = 65536 fits, ending at 65535, but 65000 +
    // 600 = 65600 is refused.
    if (start + length > kMemoryTop) {
        return std::to_string(length) + " bytes at " + std::to_string(start) +
               " run past the top of memory";
    }
    return "";
}

TTapeSendPlan PlanTapeSend(const std::vector<TTapeRow>& rows, const TTapeSendChoice& choice) {
    if (choice.rows.empty()) throw TransferError("No block of the tape is chosen");
    std::vector<TChosenRow> chosen = choice.rows;
    // Sorting makes the blocks follow the tape whatever order the user picked, and puts duplicates
    // side by side for the check below.
    std::sort(chosen.begin(), chosen.end(),
              [](const TChosenRow& a, const TChosenRow& b) { return a.number < b.number; });
    TTapeSendPlan plan;
    int previous = 0;
    for (const TChosenRow& pick : chosen) {
        const TTapeRow& row = ChosenRow(rows, pick);
        // ChosenRow runs first, so a repeated number that is off the tape reports that instead.
        // previous starts at 0, which no valid number can equal.
        if (pick.number == previous) throw TransferError(RowText(pick.number) + " is chosen twice");
        previous = pick.number;
        // A row that needs a start address takes this path even if its header type would also
        // qualify it for the loader rewrite.
        if (row.needsStartAddress) {
            plan.blocks.push_back(BlockAtStartAddress(row, pick.startAddress));
        } else if (choice.rewriteLoader && row.header.Type() == 0) {
            const std::size_t index = static_cast<std::size_t>(row.number) - 1;
            TLoaderRewrite rewrite = RewriteLoader(row.header, row.data, CodeFollows(rows, index));
            plan.notes.insert(plan.notes.end(), rewrite.log.begin(), rewrite.log.end());
            plan.blocks.push_back({rewrite.header, std::move(rewrite.data)});
        } else {
            plan.blocks.push_back({row.header, row.data});
        }
    }
    return plan;
}
