/*
 * Sends a list of outgoing blocks through one send session. The list is checked first, then the
 * source and notes are logged and the port is set up. RunSend runs SendEach, which goes through
 * the blocks in order. A later block first reports the completion of the block before it and logs
 * the wait for the Spectrum.
 */
#include "block_send.h"

#include "errors.h"
#include "send_session.h"
#include "setup_port.h"

namespace {

// A block whose data disagrees with its header would leave the Spectrum waiting or
// take bytes of the next block as its own.
void CheckBlocks(const std::vector<TOutgoingBlock>& blocks) {
    // Headerless blocks are skipped in the length check, since they have no header length to
    // compare against.
    if (blocks.empty()) throw TransferError("No block to send");
    for (const TOutgoingBlock& block : blocks) {
        if (!block.headerless && block.data.size() != block.header.Length()) {
            throw TransferError("A block of " + std::to_string(block.data.size()) +
                                " bytes under a header announcing " +
                                std::to_string(block.header.Length()));
        }
    }
}

bool SendEach(TTransferContext& context, TSendSession& session,
              const std::vector<TOutgoingBlock>& blocks, const TStreamSend& sendStream) {
    TActivityLog& log = context.log;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) {
            // The last block's report comes with the end of the send.
            if (!(blocks[i].headerless && sendStream)) ReportBlockCompletion(context, session);
            log.LogMessage("Waiting for the Spectrum to load block " + std::to_string(i + 1) +
                               " of " + std::to_string(blocks.size()),
                           true);
        }
        const std::vector<std::uint8_t>& data = blocks[i].data;
        std::size_t next = 0;
        // Only the first block has the Spectrum already waiting; later ones may first run a loader
        // or wait on a loading screen.
        const TBlockStart start = i == 0 ? TBlockStart::WithinTimeout : TBlockStart::WithoutLimit;
        if (blocks[i].headerless) {
            if (!(sendStream ? sendStream(session, blocks[i], start)
                             : session.SendStream(data, start))) {
                return false;
            }
        } else if (!session.SendBlock(blocks[i].header, start, [&] { return data[next++]; })) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The clock is stopped before the report so the rate covers this block alone. The rate stays 0
// unless the session completed the header.
void ReportBlockCompletion(TTransferContext& context, const TSendSession& session) {
    context.log.StopClock(context.state);
    context.log.ReportCompletion(context.state, session.HeaderComplete());
}

TSendOutcome SendBlocks(TTransferContext& context, const TLineSettings& settings,
                        const std::string& source, const std::vector<std::string>& notes,
                        const std::vector<TOutgoingBlock>& blocks, ISendControl& control,
                        const TStreamSend& sendStream) {
    // Runs before anything is logged or the port is opened, so a bad list throws with nothing
    // started.
    CheckBlocks(blocks);
    TTransferState& state = context.state;
    state.fileName = source;
    context.log.LogMessage(source, true);
    for (const std::string& note : notes) context.log.LogMessage(note, true);
    state.direction = 2;
    SetupPortToSend(context, settings);
    return RunSend(context, control, [&](TSendSession& session) {
        return SendEach(context, session, blocks, sendStream);
    });
}
