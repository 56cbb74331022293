#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "outgoing_block.h"
#include "send_control.h"
#include "send_session.h"
#include "transfer_context.h"

// Sends the blocks one after another, each as a send of its own: its header logged
// ("Put"), its progress and its completion report. Between two blocks the Spectrum runs
// its loader or waits on a loading screen for a key, so every block after the first waits
// without a time limit until the Spectrum has started on it, after "Waiting for the
// Spectrum to load block N of M". The source (the file the blocks came from) and the notes
// are logged before the port opens. A byte the Spectrum does not take within a block ends
// the send with "Transfer Error" and the reason, a control that says stop with "Transfer
// cancelled"; any other failure ends it cleanly (port closed, progress reset, sending
// clear) and is rethrown. Returns how the send ended.
//
// A headerless block goes at the Interface 1 ROM's pace (TSendSession::SendStream), or
// through sendStream, for a loader of ours that takes some of it otherwise. Such a loader
// answers once the block before its stream has gone in, which is the one moment the PC knows
// it did: sendStream reports that block's completion (ReportBlockCompletion) when it hears.
using TStreamSend =
    std::function<bool(TSendSession& session, const TOutgoingBlock& block, TBlockStart start)>;
// The completion report of a block that is not the last of its send.
void ReportBlockCompletion(TTransferContext& context, const TSendSession& session);

TSendOutcome SendBlocks(TTransferContext& context, const TLineSettings& settings,
                        const std::string& source, const std::vector<std::string>& notes,
                        const std::vector<TOutgoingBlock>& blocks, ISendControl& control,
                        const TStreamSend& sendStream = {});
