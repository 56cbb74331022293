#include "send.h"

#include <vector>

#include "file_kinds.h"
#include "send_session.h"
#include "setup_port.h"
#include "stream_header.h"

namespace {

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
    void WarnIfNoBlockHeader(const std::vector<std::uint8_t>& start, std::int64_t size);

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
    return session_.WriteAll(CodeAutoloader);
}

bool TFileSend::SendScreen(bool autoload) {
    if (autoload && !SendAutoloader()) return false;
    TBlockHeader header;
    MakeHeader(header, 3, kScreenStart, kScreenLength, kNoAutostart, kNoAutostart, '\0');
    TTransferFile& file = context_.state.transferFile;
    return session_.SendBlock(header, TByteWait::WithinTimeout,
                              [&file] { return file.ReadByte(); });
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
        if (next == 0 && autoload && byte == 3 && !SendAutoloader()) return false;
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

}  // namespace

TSendEnd SendFile(TTransferContext& context, const TLineSettings& settings, const std::string& path,
                  bool autoload, ISendControl& control) {
    TTransferState& state = context.state;
    state.fileName = path;
    context.log.LogMessage(path, true);
    state.direction = 2;
    state.transferFile.OpenForReading(path);
    SetupPortForOpenFile(context, settings);
    return RunSend(context, control, [&](TSendSession& session) {
        return TFileSend(context, session).Run(autoload);
    });
}
