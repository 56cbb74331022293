#pragma once

#include <string>

// What the engine needs of the window: the activity log and the progress display.
class ITransferView {
  public:
    virtual ~ITransferView() = default;
    // Appends a line to the log; with select, the new line becomes the selected one.
    virtual void AppendLogLine(const std::string& line, bool select) = 0;
    // Shows the bar with minimum 0; position is already within 0..maximum.
    virtual void ShowProgress(int maximum, int position) = 0;
    virtual void ShowPercent(const std::string& text) = 0;
    // Carries out the repaints already pending, so the user sees them while a send
    // keeps the event loop busy. Must not invalidate anything itself.
    virtual void RepaintPendingNow() = 0;
};
