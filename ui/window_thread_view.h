#pragma once

#include <QObject>
#include <string>

#include "transfer_view.h"

// The window's view as a transfer on another thread may use it: each call made off the
// window's thread is queued to it, in order; one made on it goes straight through.
class TWindowThreadView final : public ITransferView {
  public:
    TWindowThreadView(ITransferView& window, QObject& windowObject)
        : window_(window), windowObject_(windowObject) {}

    void AppendLogLine(const std::string& line, bool select) override;
    void ShowProgress(int maximum, int position) override;
    void ShowPercent(const std::string& text) override;
    // Only on the window's thread: elsewhere the window's own loop paints, as it is live.
    void RepaintPendingNow() override;

  private:
    template <typename Call>
    void OnWindowThread(Call call);

    ITransferView& window_;
    QObject& windowObject_;
};
