#include "send_session.h"

void TSendSession::StartBlock(TBlockStart start, std::size_t size) {
    writer_.StartBlock(start);
    blockSize_ = size;
}

bool TSendSession::Write(std::uint8_t byte) {
    if (!control_.KeepGoing()) {
        failure_ = TByteResult::Stopped;
        return false;
    }
    failure_ = writer_.Write(byte);
    return failure_ == TByteResult::Sent;
}

bool TSendSession::SendHeader(const TBlockHeader& header, TBlockStart start) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    state.header = header;
    log.LogHeader(header, "Put");
    StartBlock(start, TBlockHeader::kSize + header.Length());
    if (!WriteAll(header.bytes)) return false;
    log.SetProgressMaximum(header.Length());
    log.StartClock(state);
    headerComplete_ = true;
    state.byteCount = 0;
    log.ProgressReset();
    return true;
}

TSendEnd TSendSession::Failure() const {
    return failure_ == TByteResult::Stopped ? TSendEnd::Stopped : TSendEnd::NotTaken;
}

void EndSend(TTransferContext& context, TSendEnd end, bool headerComplete) {
    TTransferState& state = context.state;
    TActivityLog& log = context.log;
    switch (end) {
        case TSendEnd::Completed:
            log.StopClock(state);
            break;
        case TSendEnd::NotTaken:
            log.LogMessage("Transfer Error", true);
            break;
        case TSendEnd::Stopped:
            log.LogMessage("Transfer cancelled", true);
            break;
        case TSendEnd::Failed:
            break;
    }
    context.link.Close();
    if (end == TSendEnd::Completed) {
        log.ReportCompletion(state, headerComplete);
    } else {
        log.ProgressReset();
    }
    state.sending = false;
    if (end == TSendEnd::Failed) {
        state.transferFile.Discard();
    } else {
        state.transferFile.Close();
    }
}
