/*
 * Drives the bytes of a send through a TByteWriter, checking the front end's control before each
 * one, and records how a send stopped early: a byte not taken, a stop, or a refusal the Spectrum
 * sent. Failure and FailureReason turn that record into an end and the user's reason. EndSend then
 * logs them, closes the port and the file, and clears sending.
 */
#include "send_session.h"

#include <chrono>
#include <cstdio>

#include "setup_port.h"

// The size is kept only for the wording of FailureReason.
void TSendSession::StartBlock(TBlockStart start, std::size_t size) {
    writer_.StartBlock(start);
    blockSize_ = size;
}

bool TSendSession::Write(std::uint8_t byte) {
    // A stop is recorded without handing the byte to the writer, so FailureReason has nothing to
    // add to it.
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
    // The count restarts after the header, so the progress and the clock follow the data alone.
    state.byteCount = 0;
    log.ProgressReset();
    return true;
}

std::string SendEndMessage(const TSendOutcome& outcome) {
    switch (outcome.end) {
        case TSendEnd::NotTaken:
            return "Transfer Error";
        case TSendEnd::Stopped:
            return "Transfer cancelled";
        case TSendEnd::Failed:
            // A failure with no reason comes from RunSend's catch-all, whose rethrown error the
            // front end shows instead.
            return outcome.reason.empty() ? "" : "Transfer Error";
        case TSendEnd::Completed:
            break;
    }
    return "";
}

bool TSendSession::SendStream(const std::vector<std::uint8_t>& bytes, TBlockStart start) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    log.LogMessage("Loader data: " + std::to_string(bytes.size()) + " bytes", true);
    log.SetProgressMaximum(static_cast<int>(bytes.size()));
    state.byteCount = 0;
    log.ProgressReset();
    // The loader takes each byte through the ROM as LOAD *"b" takes a block's.
    StartBlock(start, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!Write(bytes[i])) return false;
        // The clock starts once the first byte has been taken, so the wait for the loader to take
        // it is not counted.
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
    // A refusal outranks the byte result, since Refuse leaves failure_ as it was.
    if (!refusal_.empty()) return TSendEnd::Failed;
    return failure_ == TByteResult::Stopped ? TSendEnd::Stopped : TSendEnd::NotTaken;
}

std::string TSendSession::FailureReason() const {
    if (!refusal_.empty()) return refusal_;
    // Only a byte not taken gets a timeout explanation; a stop says nothing beyond the end
    // message.
    if (failure_ != TByteResult::NotTaken) return {};
    char limit[16];
    std::snprintf(limit, sizeof limit, "%.1f s",
                  std::chrono::duration<double>(kWriteTimeout).count());
    const std::size_t gone = writer_.GoneInBlock();
    const std::string size = std::to_string(blockSize_);
    // If no byte of the block was taken, the loader never started; otherwise it stopped partway,
    // for example after byte 300 of 6912.
    if (gone == 0) {
        return "The Spectrum took none of the " + size + " bytes of this block within " + limit +
               ": it is not loading (type LOAD *\"b\" first), or BREAK was pressed";
    }
    return "The Spectrum took no byte for " + std::string(limit) + " after byte " +
           std::to_string(gone) + " of " + size +
           " of this block: it stopped loading, or BREAK was pressed";
}

std::string PortFailedReason(const std::string& systemMessage) {
    return "The port failed: " + systemMessage;
}

void SetupPortToSend(TTransferContext& context, const TLineSettings& settings) {
    try {
        SetupPortForOpenFile(context, settings);
    } catch (const PortError& error) {
        const std::string message = error.what();
        context.log.LogMessage("Transfer Error", true);
        // Only the first line of the system message goes to the log.
        context.log.LogMessage("The port " + settings.portName +
                                   " would not open: " + message.substr(0, message.find('\n')),
                               true);
        throw;
    }
}

void EndSend(TTransferContext& context, const TSendOutcome& outcome, bool headerComplete) {
    TTransferState& state = context.state;
    TActivityLog& log = context.log;
    const TSendEnd end = outcome.end;
    // The clock stops only for a completion, before anything else is logged.
    if (end == TSendEnd::Completed) log.StopClock(state);
    const std::string message = SendEndMessage(outcome);
    if (!message.empty()) log.LogMessage(message, true);
    if (!outcome.reason.empty()) log.LogMessage(outcome.reason, true);
    context.link.Close();
    if (end == TSendEnd::Completed) {
        log.ReportCompletion(state, headerComplete);
    } else {
        log.ProgressReset();
    }
    // Sending is cleared before the file is closed, so a Close that throws still leaves it clear;
    // a failed send discards the file and ignores any close error.
    state.sending = false;
    if (end == TSendEnd::Failed) {
        state.transferFile.Discard();
    } else {
        state.transferFile.Close();
    }
}
