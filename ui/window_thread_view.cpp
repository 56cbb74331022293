#include "window_thread_view.h"

#include <QThread>
#include <utility>

template <typename Call>
void TWindowThreadView::OnWindowThread(Call call) {
    // Each lambda copies its arguments, such as the line's text, so the queued call never reads
    // the caller's string after the caller has returned.
    if (QThread::currentThread() == windowObject_.thread()) {
        call();
    } else {
        QMetaObject::invokeMethod(&windowObject_, std::move(call), Qt::QueuedConnection);
    }
}

void TWindowThreadView::AppendLogLine(const std::string& line, bool select) {
    OnWindowThread([this, line, select] { window_.AppendLogLine(line, select); });
}

void TWindowThreadView::ShowProgress(int maximum, int position) {
    OnWindowThread([this, maximum, position] { window_.ShowProgress(maximum, position); });
}

void TWindowThreadView::ShowPercent(const std::string& text) {
    OnWindowThread([this, text] { window_.ShowPercent(text); });
}

// Off the window's thread the call is dropped rather than queued.
void TWindowThreadView::RepaintPendingNow() {
    if (QThread::currentThread() == windowObject_.thread()) window_.RepaintPendingNow();
}
