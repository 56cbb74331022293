/*
 * Wires a snapshot load to a simulated Spectrum: the constructor builds the loader run and a link
 * that drops the bootstrap's bytes, then starts the first stage with its byte input fed by the
 * link, and Send drives the whole load through SendSnapshotLoad.
 */
#include "linked_load.h"

#include "cancel_token.h"
#include "code_bootstrap.h"
#include "snapshot_load_send.h"

TLinkedLoad::TLinkedLoad(const TSnapshotLoad& snapshotLoad, bool is128K,
                         std::map<int, double> clockFactors, int bytesAfterCtsFalls,
                         bool pagingLocked)
    : load(snapshotLoad),
      run(is128K, pagingLocked),
      link(run, BootstrapBytes(snapshotLoad), kRomBaud, std::move(clockFactors),
           bytesAfterCtsFalls) {
    // Start waits for the body because link is needed; the byte source captures this and calls
    // link.NextRomByte.
    run.Start(
        snapshotLoad, [this] { return link.NextRomByte(); }, kRomBaud);
}

std::size_t TLinkedLoad::BootstrapBytes(const TSnapshotLoad& load) {
    std::size_t bytes = 0;
    for (const TOutgoingBlock& block : BootstrapBlocks(load.loaderAddress, load.loader)) {
        // The link drops exactly this many handed-over bytes before it queues any.
        bytes += TBlockHeader::kSize + block.data.size();
    }
    return bytes;
}

TSendOutcome TLinkedLoad::Send() {
    TCancelToken control;
    return SendSnapshotLoad(context, {"ttyUSB0", kRomBaud, 8192}, "game.z80", {}, load, control);
}
