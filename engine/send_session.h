#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block_header.h"
#include "byte_write.h"
#include "send_control.h"
#include "transfer_context.h"

// How a send ended; every end goes through EndSend.
enum class TSendEnd { Completed, NotTaken, Stopped, Failed };

// What the log says for a send that ended so: "Transfer Error", "Transfer cancelled";
// empty for the ends that say more (a completion report, the failure's own message).
std::string SendEndMessage(TSendEnd end);

// The bytes of one send on an open port, written through the front end's control. The
// machinery that the single-file send and the tape send share.
class TSendSession {
  public:
    TSendSession(TTransferContext& context, ISendControl& control)
        : context_(context), control_(control) {}

    // False when the byte was not sent; the reason is kept for the end of the send.
    bool Write(std::uint8_t byte, TByteWait wait = TByteWait::WithinTimeout);
    template <typename Bytes>
    bool WriteAll(const Bytes& bytes) {
        for (const std::uint8_t byte : bytes) {
            if (!Write(byte)) return false;
        }
        return true;
    }

    // One block behind a header the PC made: the header logged ("Put") and written, its
    // first byte waiting as told, then header.Length() bytes from nextByte with the
    // progress and the clock following the data. False when a byte was not sent.
    template <typename NextByte>
    bool SendBlock(const TBlockHeader& header, TByteWait firstByteWait, NextByte nextByte) {
        if (!SendHeader(header, firstByteWait)) return false;
        TTransferState& state = context_.state;
        while (state.byteCount < header.Length()) {
            if (!Write(nextByte())) return false;
            ++state.byteCount;
            context_.log.ProgressStep(state.byteCount);
        }
        return true;
    }

    // Bytes for a loader of ours that runs on the Spectrum and takes them as they come:
    // no header, "Loader data: N bytes" logged, the progress and the clock following them.
    bool SendStream(const std::vector<std::uint8_t>& bytes, TByteWait firstByteWait);

    // The end a send that stopped early has come to.
    TSendEnd Failure() const;
    bool HeaderComplete() const { return headerComplete_; }
    void SetHeaderComplete() { headerComplete_ = true; }

  private:
    bool SendHeader(const TBlockHeader& header, TByteWait firstByteWait);

    TTransferContext& context_;
    ISendControl& control_;
    TByteResult failure_ = TByteResult::Sent;
    bool headerComplete_ = false;
};

// Marks the send as running on a port already open, runs it, and ends it through
// EndSend however it ends and returns how; a failure is rethrown once the send is tidied up.
template <typename Body>
TSendEnd RunSend(TTransferContext& context, ISendControl& control, Body body);

// Every send ends here, however it ends: the port and the file closed, sending clear.
void EndSend(TTransferContext& context, TSendEnd end, bool headerComplete);

template <typename Body>
TSendEnd RunSend(TTransferContext& context, ISendControl& control, Body body) {
    context.state.sending = true;
    TSendSession session(context, control);
    TSendEnd end = TSendEnd::Failed;
    try {
        end = body(session) ? TSendEnd::Completed : session.Failure();
    } catch (...) {
        EndSend(context, TSendEnd::Failed, false);
        throw;
    }
    EndSend(context, end, session.HeaderComplete());
    return end;
}
