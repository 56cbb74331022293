#pragma once

#include "transfer_view.h"

// A window that shows nothing, so that a benchmark measures the transfer alone.
class TNullView : public ITransferView {
  public:
    void AppendLogLine(const std::string&, bool) override {}
    void ShowProgress(int, int) override {}
    void ShowPercent(const std::string&) override {}
    void RepaintPendingNow() override {}
};
