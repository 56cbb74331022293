#include "send.h"

#include "file_name.h"
#include "setup_port.h"
#include "stream_header.h"

namespace {

// Loader and generated header bytes: their write results are not examined.
template <typename Bytes>
void SendUnchecked(ISerialLink& link, const Bytes& bytes) {
    for (const std::uint8_t byte : bytes) link.WriteByte(byte);
}

void EndSend(TTransferContext& context) {
    context.link.Close();
    context.log.ProgressReset();
    context.state.transferFile.Discard();
    context.state.sending = false;
}

void SendOpenFile(TTransferContext& context, bool autoload) {
    TTransferState& state = context.state;
    TActivityLog& log = context.log;
    ISerialLink& link = context.link;

    int headerBytes = TBlockHeader::kSize;
    bool headerComplete = false;
    const std::int64_t size = state.transferFile.Size();
    if (IsBareScreenFile(state.fileName, static_cast<std::uintmax_t>(size))) {
        if (autoload) {
            SendUnchecked(link, CodeAutoloader);
            autoload = false;
        }
        MakeHeader(state.header, 3, kScreenStart, kScreenLength, kNoAutostart, kNoAutostart, '\0');
        log.LogHeader(state.header, "Put");
        SendUnchecked(link, state.header.bytes);
        log.SetProgressMaximum(kScreenLength);
        log.StartClock(state);
        headerBytes = 0;
        headerComplete = true;
    }

    state.byteCount = 0;
    log.ProgressReset();
    while (!state.transferFile.AtEnd()) {
        const std::uint8_t byte = state.transferFile.ReadByte();
        ++state.byteCount;
        if (state.byteCount == 1 && autoload && byte == 3) SendUnchecked(link, CodeAutoloader);
        if (link.WriteByte(byte) == 0) {
            log.LogMessage("Transfer Error", true);
            link.Close();
            log.ProgressReset();
            state.transferFile.Close();
            state.sending = false;
            return;
        }
        if (state.byteCount > headerBytes) {
            log.ProgressStep(state.byteCount - headerBytes);
        } else if (StoreHeaderByte(state, log, byte, "Put")) {
            headerComplete = true;
        }
    }
    log.StopClock(state);
    link.Close();
    log.ReportCompletion(state, headerComplete);
    state.transferFile.Close();
    state.sending = false;
}

}  // namespace

void SendFile(TTransferContext& context, const TLineSettings& settings, const std::string& path,
              bool autoload) {
    TTransferState& state = context.state;
    state.fileName = path;
    context.log.LogMessage(path, true);
    state.direction = 2;
    state.transferFile.OpenForReading(path);
    SetupPortForOpenFile(context, settings);
    state.sending = true;
    try {
        SendOpenFile(context, autoload);
    } catch (...) {
        EndSend(context);
        throw;
    }
}
