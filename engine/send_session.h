#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block_header.h"
#include "byte_write.h"
#include "errors.h"
#include "send_control.h"
#include "transfer_context.h"

// How a send ended; every end goes through EndSend.
enum class TSendEnd { Completed, NotTaken, Stopped, Failed };

// How a send ended and, for a failure, why, in the user's words.
struct TSendOutcome {
    TSendEnd end = TSendEnd::Failed;
    std::string reason;  // empty when there is nothing to say beyond the end
};

// What the log says for a send that ended so: "Transfer Error" (for a failure with a
// reason, which follows it), "Transfer cancelled"; empty for the ends that say more (a
// completion report) or are told by the error a front end shows.
std::string SendEndMessage(const TSendOutcome& outcome);

// The bytes of one send on an open port, written through the front end's control. The
// machinery that the single-file send and the tape send share.
class TSendSession {
  public:
    TSendSession(TTransferContext& context, ISendControl& control)
        : context_(context), control_(control), writer_(context.link, control) {}

    // The bytes written from here on make a block of size bytes, as the Spectrum reads it.
    void StartBlock(TBlockStart start, std::size_t size);
    // False when the byte was not sent; the reason is kept for the end of the send.
    bool Write(std::uint8_t byte);
    template <typename Bytes>
    bool WriteAll(const Bytes& bytes) {
        for (const std::uint8_t byte : bytes) {
            if (!Write(byte)) return false;
        }
        return true;
    }

    // One block behind a header the PC made: the header logged ("Put") and written, its
    // start as told, then header.Length() bytes from nextByte with the progress and the
    // clock following the data. False when a byte was not sent.
    template <typename NextByte>
    bool SendBlock(const TBlockHeader& header, TBlockStart start, NextByte nextByte) {
        if (!SendHeader(header, start)) return false;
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
    bool SendStream(const std::vector<std::uint8_t>& bytes, TBlockStart start);

    // Ends the send as the control asked, where the session did not see it; false.
    bool Stop() {
        failure_ = TByteResult::Stopped;
        return false;
    }

    // Ends the send as failed, for a reason the Spectrum gave; false.
    bool Refuse(std::string reason) {
        refusal_ = std::move(reason);
        return false;
    }

    // The end a send that stopped early has come to, and why, in the user's words.
    TSendEnd Failure() const;
    std::string FailureReason() const;
    bool HeaderComplete() const { return headerComplete_; }
    void SetHeaderComplete() { headerComplete_ = true; }

  private:
    bool SendHeader(const TBlockHeader& header, TBlockStart start);

    TTransferContext& context_;
    ISendControl& control_;
    TByteWriter writer_;
    TByteResult failure_ = TByteResult::Sent;
    std::string refusal_;
    std::size_t blockSize_ = 0;
    bool headerComplete_ = false;
};

// Opens the port for a send; a port that will not open is logged as a failed send, with
// why, before the error goes on to the front end, which shows the cure.
void SetupPortToSend(TTransferContext& context, const TLineSettings& settings);

// Marks the send as running on a port already open, runs it, and ends it through
// EndSend however it ends and returns how; a failure is rethrown once the send is tidied
// up, a failure of the port itself logged with its reason first.
template <typename Body>
TSendOutcome RunSend(TTransferContext& context, ISendControl& control, Body body);

// Every send ends here, however it ends: its end and reason logged, the port and the file
// closed, sending clear.
void EndSend(TTransferContext& context, const TSendOutcome& outcome, bool headerComplete);

// Why a send whose port failed has ended, in the user's words.
std::string PortFailedReason(const std::string& systemMessage);

template <typename Body>
TSendOutcome RunSend(TTransferContext& context, ISendControl& control, Body body) {
    context.state.sending = true;
    TSendSession session(context, control);
    TSendOutcome outcome;
    try {
        if (body(session)) {
            outcome.end = TSendEnd::Completed;
        } else {
            outcome = {session.Failure(), session.FailureReason()};
        }
    } catch (const LinkError& error) {
        EndSend(context, {TSendEnd::Failed, PortFailedReason(error.what())}, false);
        throw;
    } catch (...) {
        EndSend(context, {}, false);
        throw;
    }
    EndSend(context, outcome, session.HeaderComplete());
    return outcome;
}
