#pragma once

#include <string>
#include <vector>

#include "block_header.h"
#include "clock.h"
#include "transfer_state.h"
#include "transfer_view.h"

// Whole percentage of position within 0..maximum, ties to the even neighbour; "100%"
// when the maximum is 0.
std::string PercentText(int position, int maximum);

// The rate with two decimals and the given decimal separator ("%3.2f").
std::string RateText(long double rate, const std::string& decimalSeparator);

// The header's five fields as the log shows them, one line each, labels aligned.
std::vector<std::string> HeaderLines(const TBlockHeader& header);

// A log line's message: what follows its date and time.
std::string LogLineMessage(const std::string& line);

// The activity log, the progress display and the transfer clock.
// The progress maximum is the expected data length of the current transfer.
class TActivityLog {
  public:
    TActivityLog(ITransferView& view, IClock& clock) : view_(view), clock_(clock) {}

    void LogMessage(const std::string& message, bool select);
    void LogHeader(const TBlockHeader& header, const std::string& kind);

    void SetProgressMaximum(int maximum);
    int ProgressMaximum() const { return maximum_; }
    void ProgressStep(int position);
    void ProgressReset();

    void StartClock(TTransferState& state);
    // Ends the clock, fills the bar and logs the rate.
    void CompletionReport(TTransferState& state);
    // The same in two steps, for a send, which closes the port between reading the end time
    // and filling the bar. Without a complete header the transfer had no data length to
    // measure, so the rate is 0.
    void StopClock(TTransferState& state);
    void ReportCompletion(TTransferState& state, bool headerComplete);

  private:
    void ShowPosition(int position);

    ITransferView& view_;
    IClock& clock_;
    int maximum_ = 100;
    int position_ = 0;
};
