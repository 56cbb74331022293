#include "screen_file.h"

#include "replacement_file.h"
#include "source_file.h"

namespace {

constexpr std::size_t kScreenSize = 6912;

}  // namespace

void ConvertToScr(TTransferState& state, TActivityLog& log) {
    log.LogMessage("Converting to SCR", true);
    TSourceFile source(state.fileName);
    TReplacementFile screen(state.fileName + ".$$$", state.fileName + ".SCR", source);
    std::uint8_t* const buffer = state.WorkBuffer.data();
    source.ReadExactly(buffer, TBlockHeader::kSize);
    source.ReadExactly(buffer, kScreenSize);
    screen.Write(buffer, kScreenSize);
    source.Close();
    screen.Commit();
    log.LogMessage("Conversion completed", true);
}
