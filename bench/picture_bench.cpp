// Prints what a screen costs to draw against the 20 ms of one 50 Hz frame: rendering a
// screen, and one frame of the live preview as it flashes (a repaint at twice the size).
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "block_header.h"
#include "screen_render.h"
#include "screen_view.h"

namespace {

constexpr int kRounds = 500;
constexpr double kFrameMicroseconds = 20000;

template <typename Work>
double MicrosecondsEach(Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) work(i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / kRounds;
}

void Print(const char* what, double microseconds) {
    std::printf("  %-48s %8.1f us = %5.2f%% of a frame\n", what, microseconds,
                100 * microseconds / kFrameMicroseconds);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // Every cell flashes, so every frame of the preview changes.
    std::vector<std::uint8_t> screen(kScreenLength);
    for (std::size_t i = 0; i < screen.size(); ++i) {
        screen[i] = static_cast<std::uint8_t>(i * 37 + 11) | (i >= 6144 ? 0x80 : 0);
    }

    std::printf("pictures: %d rounds each, against the %.0f us of a 50 Hz frame\n", kRounds,
                kFrameMicroseconds);
    std::size_t sink = 0;
    Print("render a screen", MicrosecondsEach([&](int) { sink += RenderScreen(screen).rgb[0]; }));
    TRenderOptions bordered;
    bordered.borderColour = 1;
    Print("render a screen with a 32-pixel border",
          MicrosecondsEach([&](int) { sink += RenderScreen(screen, bordered).rgb[0]; }));

    TScreenView view(screen);
    view.resize(view.sizeHint());
    view.show();
    application.processEvents();
    Print("one frame of the preview at twice the size",
          MicrosecondsEach([&](int) { view.repaint(); }));
    view.resize(view.sizeHint() * 2);
    application.processEvents();
    Print("one frame of the preview at four times the size",
          MicrosecondsEach([&](int) { view.repaint(); }));
    return sink == 1 ? 1 : 0;
}
