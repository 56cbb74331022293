#include "send.h"

#include <vector>

#include "block_header_check.h"
#include "file_kinds.h"
#include "send_session.h"
#include "setup_port.h"
#include "stream_header.h"

namespace {

// The Spectrum runs the loader before it asks for the block.
constexpr TBlockStart kAfterLoader = TBlockStart::WithoutLimit;

// One send of an open file: a bare screen behind a header made for it, anything else as
// it is.
class TFileSend {
  public:
    TFileSend(TTransferContext& context, TSendSession& session)
        : context_(context), session_(session) {}

    bool Run(bool autoload);

  private:
    bool SendAutoloader();
    bool SendScreen(bool autoload);
    bool SendSnapshot(bool autoload);
    std::vector<std::uint8_t> ReadAhead(std::size_t count);
    void WarnIfNoBlockHeader();

    TTransferContext& context_;
    TSendSession& session_;
};

bool TFileSend::Run(bool autoload) {
    TTransferState& state = context_.state;
    const bool screen =
        IsBareScreenFile(state.fileName, static_cast<std::uintmax_t>(state.transferFile.Size()));
    return screen ? SendScreen(autoload) : SendSnapshot(autoload);
}

// Each step returns false when a byte was not sent.
bool TFileSend::SendAutoloader() {
    // Its bytes log no header of their own, so the user is told what goes ahead of the code.
    context_.log.LogMessage("CODE AutoLoader: sending 10 LOAD *\"b\"CODE ahead of the code", true);
    session_.StartBlock(TBlockStart::WithinTimeout, CodeAutoloader.size());
    return session_.WriteAll(CodeAutoloader);
}

bool TFileSend::SendScreen(bool autoload) {
    if (autoload && !SendAutoloader()) return false;
    TBlockHeader header;
    MakeHeader(header, 3, kScreenStart, kScreenLength, kNoAutostart, kNoAutostart, '\0');
    TTransferFile& file = context_.state.transferFile;
    return session_.SendBlock(header, autoload ? kAfterLoader : TBlockStart::WithinTimeout,
                              [&file] { return file.ReadByte(); });
}

// Any other file goes as it is, its first 9 bytes taken as the block header.
bool TFileSend::SendSnapshot(bool autoload) {
    TTransferState& state = context_.state;
    TActivityLog& log = context_.log;
    const std::int64_t size = state.transferFile.Size();
    const std::vector<std::uint8_t> start = ReadAhead(TBlockHeader::kSize);
    WarnIfNoBlockHeader();
    state.byteCount = 0;
    log.ProgressReset();
    for (std::size_t next = 0; next < start.size() || !state.transferFile.AtEnd(); ++next) {
        const std::uint8_t byte = next < start.size() ? start[next] : state.transferFile.ReadByte();
        if (next == 0) {
            const bool behindLoader = autoload && byte == 3;
            if (behindLoader && !SendAutoloader()) return false;
            session_.StartBlock(behindLoader ? kAfterLoader : TBlockStart::WithinTimeout,
                                static_cast<std::size_t>(size));
        }
        if (!session_.Write(byte)) return false;
        ++state.byteCount;
        if (state.byteCount > TBlockHeader::kSize) {
            log.ProgressStep(state.byteCount - TBlockHeader::kSize);
        } else if (StoreHeaderByte(state, log, byte, "Put")) {
            session_.SetHeaderComplete();
        }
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
void TFileSend::WarnIfNoBlockHeader() {
    const std::string fault = BlockHeaderFault(context_.state.fileName);
    if (!fault.empty()) context_.log.LogMessage(NoBlockHeaderText("The file", fault), true);
}

}  // namespace

TSendOutcome SendFile(TTransferContext& context, const TLineSettings& settings,
                      const std::string& path, bool autoload, ISendControl& control) {
    TTransferState& state = context.state;
    state.fileName = path;
    context.log.LogMessage(path, true);
    state.direction = 2;
    state.transferFile.OpenForReading(path);
    SetupPortToSend(context, settings);
    return RunSend(context, control, [&](TSendSession& session) {
        return TFileSend(context, session).Run(autoload);
    });
}
