#include "send.h"

#include <vector>

#include "byte_write.h"
#include "file_name.h"
#include "setup_port.h"
#include "stream_header.h"

namespace {

enum class TSendEnd { Completed, NotTaken, Stopped, Failed };

// One send of an open file: what it has sent so far and how it ends.
class TFileSend {
  public:
    TFileSend(TTransferContext& context, ISendControl& control)
        : context_(context), control_(control) {}

    TSendEnd Run(bool autoload);
    bool HeaderComplete() const { return headerComplete_; }

  private:
    bool SendScreen(bool autoload);
    bool SendSnapshot(bool autoload);
    bool Write(std::uint8_t byte);
    template <typename Bytes>
    bool WriteAll(const Bytes& bytes);
    std::vector<std::uint8_t> ReadAhead(std::size_t count);
    void WarnIfNoBlockHeader(const std::vector<std::uint8_t>& start, std::int64_t size);

    TTransferContext& context_;
    ISendControl& control_;
    TByteResult failure_ = TByteResult::Sent;
    bool headerComplete_ = false;
};

TSendEnd TFileSend::Run(bool autoload) {
    TTransferState& state = context_.state;
    const bool screen =
        IsBareScreenFile(state.fileName, static_cast<std::uintmax_t>(state.transferFile.Size()));
    if (screen ? SendScreen(autoload) : SendSnapshot(autoload)) return TSendEnd::Completed;
    return failure_ == TByteResult::Stopped ? TSendEnd::Stopped : TSendEnd::NotTaken;
}

// A bare screen goes behind a header made for it, its bytes all data. Each step returns
// false when a byte was not sent.
bool TFileSend::SendScreen(bool autoload) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    if (autoload && !WriteAll(CodeAutoloader)) return false;
    MakeHeader(state.header, 3, kScreenStart, kScreenLength, kNoAutostart, kNoAutostart, '\0');
    log.LogHeader(state.header, "Put");
    if (!WriteAll(state.header.bytes)) return false;
    log.SetProgressMaximum(kScreenLength);
    log.StartClock(state);
    headerComplete_ = true;
    state.byteCount = 0;
    log.ProgressReset();
    while (!state.transferFile.AtEnd()) {
        if (!Write(state.transferFile.ReadByte())) return false;
        ++state.byteCount;
        log.ProgressStep(state.byteCount);
    }
    return true;
}

// Any other file goes as it is, its first 9 bytes taken as the block header.
bool TFileSend::SendSnapshot(bool autoload) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    const std::int64_t size = state.transferFile.Size();
    const std::vector<std::uint8_t> start = ReadAhead(TBlockHeader::kSize);
    WarnIfNoBlockHeader(start, size);
    state.byteCount = 0;
    log.ProgressReset();
    for (std::size_t next = 0; next < start.size() || !state.transferFile.AtEnd(); ++next) {
        const std::uint8_t byte = next < start.size() ? start[next] : state.transferFile.ReadByte();
        if (next == 0 && autoload && byte == 3 && !WriteAll(CodeAutoloader)) {
            return false;
        }
        if (!Write(byte)) return false;
        ++state.byteCount;
        if (state.byteCount > TBlockHeader::kSize) {
            log.ProgressStep(state.byteCount - TBlockHeader::kSize);
        } else if (StoreHeaderByte(state, log, byte, "Put")) {
            headerComplete_ = true;
        }
    }
    return true;
}

// False when the byte was not sent; the reason is kept for the end of the send.
bool TFileSend::Write(std::uint8_t byte) {
    if (!control_.KeepGoing()) {
        failure_ = TByteResult::Stopped;
        return false;
    }
    failure_ = WriteByte(context_.link, control_, byte);
    return failure_ == TByteResult::Sent;
}

template <typename Bytes>
bool TFileSend::WriteAll(const Bytes& bytes) {
    for (const std::uint8_t byte : bytes) {
        if (!Write(byte)) return false;
    }
    return true;
}

std::vector<std::uint8_t> TFileSend::ReadAhead(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count && !context_.state.transferFile.AtEnd()) {
        bytes.push_back(context_.state.transferFile.ReadByte());
    }
    return bytes;
}

// The file still goes raw (a program of the user's own may read the "b" channel as it
// likes), but a user who picked the wrong file hears why the Spectrum will wait for ever.
void TFileSend::WarnIfNoBlockHeader(const std::vector<std::uint8_t>& start, std::int64_t size) {
    const std::string prefix = "The file does not start with a block header: ";
    const std::string suffix = "; LOAD *\"b\" will not load it";
    if (start.size() < TBlockHeader::kSize) {
        context_.log.LogMessage(
            prefix + "it holds only " + std::to_string(start.size()) + " bytes" + suffix, true);
        return;
    }
    TBlockHeader header;
    std::copy(start.begin(), start.end(), header.bytes.begin());
    const std::int64_t follow = size - TBlockHeader::kSize;
    if (header.Type() <= 3 && header.Length() == follow) return;
    context_.log.LogMessage(prefix + "type " + std::to_string(header.Type()) + ", " +
                                std::to_string(header.Length()) + " bytes announced, " +
                                std::to_string(follow) + " follow" + suffix,
                            true);
}

// Every send ends here, however it ends: the port and the file closed, sending clear.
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

}  // namespace

void SendFile(TTransferContext& context, const TLineSettings& settings, const std::string& path,
              bool autoload, ISendControl& control) {
    TTransferState& state = context.state;
    state.fileName = path;
    context.log.LogMessage(path, true);
    state.direction = 2;
    state.transferFile.OpenForReading(path);
    SetupPortForOpenFile(context, settings);
    state.sending = true;
    TFileSend send(context, control);
    TSendEnd end = TSendEnd::Failed;
    try {
        end = send.Run(autoload);
    } catch (...) {
        EndSend(context, TSendEnd::Failed, false);
        throw;
    }
    EndSend(context, end, send.HeaderComplete());
}
