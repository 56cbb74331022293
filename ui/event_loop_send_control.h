#pragma once

#include <QElapsedTimer>
#include <chrono>

#include "send_control.h"

// Keeps the whole program live while a send runs in the window's own thread: whenever the
// send asks, and a little time has passed since the last time, Qt's pending events are
// handled (redraws, the Cancel button, the window's own buttons, which refuse while a send
// is open). Once cancelled, the send ends at its next question.
class TEventLoopSendControl final : public ISendControl {
  public:
    // Often enough for the desktop to see a responsive window, seldom enough that the bytes
    // of a fast line are not slowed.
    static constexpr std::chrono::milliseconds kEventInterval{30};

    TEventLoopSendControl();

    bool KeepGoing() override;
    void Cancel() { cancelled_ = true; }

  private:
    QElapsedTimer sinceEvents_;
    bool cancelled_ = false;
};
