#include "console_view.h"

#include <cstdio>

#include "activity_log.h"

namespace {

constexpr int kBarWidth = 24;
// Between redraws at the same percentage, so a fast line does not flood the terminal.
constexpr std::chrono::milliseconds kRedrawPause{250};
constexpr char kEraseLine[] = "\r\033[K";

std::string Duration(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

TConsoleView::TConsoleView(std::FILE* stream, bool quiet, bool progressBar)
    : stream_(stream), quiet_(quiet), progressBar_(progressBar && !quiet) {}

void TConsoleView::AppendLogLine(const std::string& line, bool) {
    lastMessage_ = LogLineMessage(line);
    if (quiet_) return;
    // The bar comes back with the next progress step, so the line that ends a transfer
    // (cancelled, interrupted, failed) is the last one printed.
    if (barShown_) std::fputs(kEraseLine, stream_);
    barShown_ = false;
    std::fprintf(stream_, "%s\n", line.c_str());
    std::fflush(stream_);
}

void TConsoleView::ShowProgress(int maximum, int position) {
    maximum_ = maximum;
    position_ = position;
}

void TConsoleView::ShowPercent(const std::string& text) {
    if (!progressBar_) return;
    const bool changed = text != percent_;
    percent_ = text;
    // No bar before the first data byte: until then there is nothing to measure.
    if (position_ <= 0 || maximum_ <= 0) {
        EndBar();
        barStarted_ = false;
        return;
    }
    const auto now = TClock::now();
    if (!barStarted_) {
        barStart_ = now;
        barStarted_ = true;
    } else if (barShown_ && !changed && position_ < maximum_ && now - lastDraw_ < kRedrawPause) {
        return;
    }
    lastDraw_ = now;
    DrawBar();
    std::fflush(stream_);
}

void TConsoleView::DrawBar() {
    const int filled = static_cast<int>(static_cast<long long>(kBarWidth) * position_ / maximum_);
    // Appended, not "literal" + std::string, which GCC 12 takes for an overlapping copy.
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '-');
    bar += ']';
    const double seconds = std::chrono::duration<double>(TClock::now() - barStart_).count();
    std::string line = kEraseLine + bar + " " + std::to_string(position_) + "/" +
                       std::to_string(maximum_) + " bytes " + percent_;
    if (seconds >= 0.5) {
        const double bytesPerSecond = position_ / seconds;
        char rate[32];
        std::snprintf(rate, sizeof rate, "  %.2f KB/s", bytesPerSecond / 1024);
        line += rate;
        if (bytesPerSecond > 0)
            line += "  " + Duration((maximum_ - position_) / bytesPerSecond) + " left";
    }
    std::fputs(line.c_str(), stream_);
    barShown_ = true;
}

void TConsoleView::EndBar() {
    if (!barShown_) return;
    std::fputs(kEraseLine, stream_);
    std::fflush(stream_);
    barShown_ = false;
}

void TConsoleView::ShowErrorWhenQuiet(const std::string& message) {
    if (quiet_ && !message.empty()) std::fprintf(stream_, "dazov-cli: %s\n", message.c_str());
}
