#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "transfer_view.h"

// The activity log on a terminal: each line to the stream as the window would list it, and,
// when the stream is a terminal, a one-line progress bar that redraws in place under them.
// Quiet, it prints nothing; the caller reports a failure itself.
class TConsoleView : public ITransferView {
  public:
    TConsoleView(std::FILE* stream, bool quiet, bool progressBar);

    void AppendLogLine(const std::string& line, bool select) override;
    void ShowProgress(int maximum, int position) override;
    void ShowPercent(const std::string& text) override;
    void RepaintPendingNow() override {}

    // The message of the last line logged, without its date and time.
    const std::string& LastMessage() const { return lastMessage_; }
    bool Quiet() const { return quiet_; }
    // A failure the log already shows, for the user who asked for errors only.
    void ShowErrorWhenQuiet(const std::string& message);
    // Takes a bar still shown off the screen, before the program's own last words.
    void EndBar();

  private:
    using TClock = std::chrono::steady_clock;
    void DrawBar();

    std::FILE* stream_;
    bool quiet_;
    bool progressBar_;
    int maximum_ = 0;
    int position_ = 0;
    std::string percent_;
    bool barShown_ = false;
    bool barStarted_ = false;  // the bar's clock runs: its transfer has data under way
    TClock::time_point barStart_;
    TClock::time_point lastDraw_;
    std::string lastMessage_;
};
