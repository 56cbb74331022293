#pragma once
// A snapshot load as the window and the CLI send it (SendSnapshotLoad), against the loader
// running on libz80ex behind a TLoaderLink: for the tests of the fast path and the
// benchmark.
#include <cstddef>
#include <map>

#include "fakes.h"
#include "loader_link.h"
#include "loader_run.h"
#include "send_session.h"
#include "snapshot_load.h"

struct TLinkedLoad {
    static constexpr int kRomBaud = 19200;

    TLinkedLoad(const TSnapshotLoad& snapshotLoad, bool is128K,
                std::map<int, double> clockFactors = {}, int bytesAfterCtsFalls = 0,
                bool pagingLocked = false);

    // Sends the load; the Z80 runs as the PC waits on it.
    TSendOutcome Send();
    // Bytes of the bootstrap's two blocks, headers included.
    static std::size_t BootstrapBytes(const TSnapshotLoad& load);

    const TSnapshotLoad& load;
    TRecordingView view;
    TFixedClock clock;
    TActivityLog log{view, clock};
    TTransferState state;
    TLoaderRun run;
    TLoaderLink link;
    TTransferContext context{state, log, link, {}};
};
