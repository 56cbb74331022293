#include "receive.h"

#include <exception>
#include <vector>

#include "file_name.h"
#include "setup_port.h"
#include "stream_header.h"

namespace {

// Handles one received byte; returns true when it completes the block.
bool TakeByte(TTransferContext& context, std::uint8_t byte) {
    TTransferState& state = context.state;
    TActivityLog& log = context.log;
    state.transferFile.WriteByte(byte);
    ++state.byteCount;
    if (state.byteCount > TBlockHeader::kSize) {
        log.ProgressStep(state.byteCount - TBlockHeader::kSize);
    } else {
        StoreHeaderByte(state, log, byte, "Get");
    }
    return state.byteCount >= TBlockHeader::kSize &&
           state.byteCount - TBlockHeader::kSize >= log.ProgressMaximum();
}

void CompleteReceive(TTransferContext& context) {
    context.log.CompletionReport(context.state);
    context.state.transferFile.Close();
    context.state.receiving = false;
    RunConversions(context.state, context.log, context.conversions);
}

void EndFailedReceive(TTransferContext& context, const std::string& message) {
    context.state.transferFile.Discard();
    context.state.receiving = false;
    context.log.LogMessage(message, true);
}

}  // namespace

void StartReceive(TTransferContext& context, const TLineSettings& settings,
                  const std::string& path) {
    TTransferState& state = context.state;
    state.fileName = path;
    const std::string extension = UpperExtension(path);
    state.isTap = extension == ".TAP";
    state.isTzx = extension == ".TZX";
    state.isHls = extension == ".HLS";
    context.log.LogMessage(path, true);
    state.direction = 1;
    state.transferFile.OpenForReceiving(path);
    SetupPortForOpenFile(context, settings);
    state.receiving = true;
    state.byteCount = 0;
    context.log.ProgressReset();
}

void PortRxChar(TTransferContext& context, std::size_t count) {
    TTransferState& state = context.state;
    if (!state.receiving || state.direction == 2 || count == 0) return;
    try {
        std::vector<std::uint8_t> bytes(count);
        const std::size_t got = context.link.Read(bytes.data(), bytes.size());
        for (std::size_t i = 0; i < got; ++i) {
            if (TakeByte(context, bytes[i])) {
                // Anything after the block in this event is surplus and dropped.
                CompleteReceive(context);
                return;
            }
        }
    } catch (const std::exception& error) {
        EndFailedReceive(context, error.what());
    } catch (...) {
        EndFailedReceive(context, "Receive failed");
    }
}

void AbortReceive(TTransferContext& context, const std::string& message) {
    if (!context.state.receiving) return;
    EndFailedReceive(context, message);
}

bool StopWaitingReceive(TTransferContext& context) {
    if (!context.state.receiving || context.state.byteCount > 0) return false;
    EndFailedReceive(context, "Get File stopped");
    context.link.Close();
    return true;
}
