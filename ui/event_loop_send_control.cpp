/*
 * Answers each send's KeepGoing call by handling Qt's pending events at most once per interval,
 * until Cancel is called.
 */
#include "event_loop_send_control.h"

#include <QCoreApplication>

TEventLoopSendControl::TEventLoopSendControl() {
    sinceEvents_.start();
}

bool TEventLoopSendControl::KeepGoing() {
    if (!cancelled_ && sinceEvents_.elapsed() >= kEventInterval.count()) {
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
    return !cancelled_;
}
