#include "send_session.h"

bool TSendSession::Write(std::uint8_t byte, TByteWait wait) {
    if (!control_.KeepGoing()) {
        failure_ = TByteResult::Stopped;
        return false;
    }
    failure_ = WriteByte(context_.link, control_, byte, wait);
    return failure_ == TByteResult::Sent;
}

bool TSendSession::SendHeader(const TBlockHeader& header, TByteWait firstByteWait) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    state.header = header;
    log.LogHeader(header, "Put");
    for (std::size_t i = 0; i < header.bytes.size(); ++i) {
        if (!Write(header.bytes[i], i == 0 ? firstByteWait : TByteWait::WithinTimeout)) {
            return false;
        }
    }
    log.SetProgressMaximum(header.Length());
    log.StartClock(state);
    headerComplete_ = true;
    state.byteCount = 0;
    log.ProgressReset();
    return true;
}

std::string SendEndMessage(TSendEnd end) {
    switch (end) {
        case TSendEnd::NotTaken:
            return "Transfer Error";
        case TSendEnd::Stopped:
            return "Transfer cancelled";
        case TSendEnd::Completed:
        case TSendEnd::Failed:
            break;
    }
    return "";
}

bool TSendSession::SendStream(const std::vector<std::uint8_t>& bytes, TByteWait firstByteWait) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    log.LogMessage("Loader data: " + std::to_string(bytes.size()) + " bytes", true);
    log.SetProgressMaximum(static_cast<int>(bytes.size()));
    state.byteCount = 0;
    log.ProgressReset();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!Write(bytes[i], i == 0 ? firstByteWait : TByteWait::WithinTimeout)) return false;
        if (i == 0) {
            log.StartClock(state);
            headerComplete_ = true;
        }
        ++state.byteCount;
        log.ProgressStep(state.byteCount);
    }
    return true;
}

TSendEnd TSendSession::Failure() const {
    return failure_ == TByteResult::Stopped ? TSendEnd::Stopped : TSendEnd::NotTaken;
}

void EndSend(TTransferContext& context, TSendEnd end, bool headerComplete) {
    TTransferState& state = context.state;
    TActivityLog& log = context.log;
    if (end == TSendEnd::Completed) log.StopClock(state);
    const std::string message = SendEndMessage(end);
    if (!message.empty()) log.LogMessage(message, true);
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
