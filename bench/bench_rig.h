#pragma once

#include "clock.h"
#include "pty_peer.h"
#include "qt_serial_link.h"
#include "transfer_context.h"
#include "transfer_view.h"

// A window that shows nothing, so that a benchmark measures the transfer alone.
class TNullView : public ITransferView {
  public:
    void AppendLogLine(const std::string&, bool) override {}
    void ShowProgress(int, int) override {}
    void ShowPercent(const std::string&) override {}
    void RepaintPendingNow() override {}
};

// The whole receive path over a pseudo-terminal whose master plays the Spectrum.
struct TBenchRig {
    TPtyPeer peer;
    TNullView view;
    TSystemClock clock;
    TActivityLog log{view, clock};
    TTransferState state;
    TQtSerialLink link;
    TTransferContext context{state, log, link, {}};
};
