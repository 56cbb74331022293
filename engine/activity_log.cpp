/*
 * Writes the transfer log and the progress display through a view and a clock. Each message is
 * stamped with the clock's date and time and repainted at once. The bar keeps its position within
 * 0..maximum and shows a whole percentage. The clock readings kept in a transfer state give the
 * elapsed time and rate at completion, so StartClock must come before StopClock and
 * ReportCompletion, or before CompletionReport, which does both.
 */
#include "activity_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Stands between a log line's date and time and its message.
constexpr char kMessageSeparator[] = " - ";

}  // namespace

// A line with no separator is returned whole; otherwise the text after the first " - ", so "d, t -
// Put" gives "Put". sizeof counts the array's terminating NUL, hence the minus one.
std::string LogLineMessage(const std::string& line) {
    const std::size_t separator = line.find(kMessageSeparator);
    if (separator == std::string::npos) return line;
    return line.substr(separator + sizeof kMessageSeparator - 1);
}

// A maximum of 0 or less gives "100%" and avoids dividing by zero. Ties round to even: 1 of 8 is
// 12.5 and shows "12%", while 3 of 8 is 37.5 and shows "38%".
std::string PercentText(int position, int maximum) {
    if (maximum <= 0) return "100%";
    const long double ratio = static_cast<long double>(position) / maximum;
    // nearbyint honours the default rounding mode: to nearest, ties to even.
    const long long percent = std::llrint(std::nearbyint(ratio * 100));
    return std::to_string(percent) + "%";
}

// to_chars always writes '.' whatever the locale, so the point is swapped for the caller's
// separator: 4 becomes "4.00", or "4,00" with ",". Shorter text is padded with leading spaces to
// three characters.
std::string RateText(long double rate, const std::string& decimalSeparator) {
    std::array<char, 64> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), rate, std::chars_format::fixed, 2);
    std::string number(text.data(), result.ptr);
    const auto point = number.find('.');
    if (point != std::string::npos) number.replace(point, 1, decimalSeparator);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    return number;
}

// The " - " between the time and the message is what LogLineMessage later splits on.
void TActivityLog::LogMessage(const std::string& message, bool select) {
    const std::string date = clock_.DateText();
    const std::string time = clock_.TimeText();
    view_.AppendLogLine(date + ", " + time + kMessageSeparator + message, select);
    view_.RepaintPendingNow();
}

// The five field lines are logged unselected; only the closing "Starting Transfer" line is
// selected.
void TActivityLog::LogHeader(const TBlockHeader& header, const std::string& kind) {
    LogMessage("Block Type      : " + std::to_string(header.Type()), false);
    LogMessage("Start Address   : " + std::to_string(header.Start()), false);
    LogMessage("Number of Bytes : " + std::to_string(header.Length()), false);
    LogMessage("Parameter 1     : " + std::to_string(header.Param1()), false);
    LogMessage("Parameter 2     : " + std::to_string(header.Param2()), false);
    LogMessage("Starting Transfer (" + kind + ")", true);
}

// A negative maximum counts as 0, and the position is pulled down so it never exceeds the new
// maximum.
void TActivityLog::SetProgressMaximum(int maximum) {
    maximum_ = std::max(maximum, 0);
    position_ = std::min(position_, maximum_);
    view_.ShowProgress(maximum_, position_);
}

void TActivityLog::ShowPosition(int position) {
    // clamp needs maximum_ >= 0, which SetProgressMaximum keeps.
    position_ = std::clamp(position, 0, maximum_);
    view_.ShowProgress(maximum_, position_);
    view_.ShowPercent(PercentText(position_, maximum_));
}

void TActivityLog::ProgressStep(int position) {
    ShowPosition(position);
    view_.RepaintPendingNow();
}

void TActivityLog::ProgressReset() {
    position_ = 0;
    view_.ShowProgress(maximum_, position_);
    view_.ShowPercent("0%");
}

void TActivityLog::StartClock(TTransferState& state) {
    const TClockReading now = clock_.Now();
    state.startDay = now.day;
    state.startTime = now.time;
}

void TActivityLog::StopClock(TTransferState& state) {
    const TClockReading now = clock_.Now();
    state.endDay = now.day;
    state.endTime = now.time;
}

void TActivityLog::ReportCompletion(TTransferState& state, bool headerComplete) {
    position_ = maximum_;
    view_.ShowProgress(maximum_, position_);
    view_.ShowPercent("100%");
    // Zeroed first, so a transfer without a complete header, or one timed at 0 ms, reports 0.00.
    state.elapsedMs = 0;
    state.rate = 0;
    if (headerComplete) {
        state.elapsedMs = ElapsedMs(state.startDay, state.startTime, state.endDay, state.endTime);
        if (state.elapsedMs != 0) {
            // The rate is the data length per second in units of 1024: 49152 bytes over 12000 ms
            // gives 4.00 Kb/sec.
            state.rate = static_cast<long double>(maximum_) /
                         (static_cast<long double>(state.elapsedMs) / 1000) / 1024;
        }
    }
    LogMessage("Transfer completed (" + RateText(state.rate, clock_.DecimalSeparator()) + "Kb/sec)",
               true);
}

// Passes headerComplete as true, so the rate is measured whenever time has passed.
void TActivityLog::CompletionReport(TTransferState& state) {
    StopClock(state);
    ReportCompletion(state, true);
}
