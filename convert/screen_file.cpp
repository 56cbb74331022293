/*
 * Copies a saved screen block's data out to a .SCR file. ConvertToScr reads the header into the
 * work buffer, then reads the kScreenLength data bytes over it. It writes those bytes through a
 * replacement file and commits after closing the source.
 */
#include "screen_file.h"

#include "replacement_file.h"
#include "source_file.h"

std::string ScreenFileName(const std::string& savedPath) {
    return savedPath + ".SCR";
}

void ConvertToScr(TTransferState& state, TActivityLog& log) {
    log.LogMessage("Converting to SCR", true);
    TSourceFile source(state.fileName);
    TReplacementFile screen(state.fileName + ".$$$", ScreenFileName(state.fileName), source);
    std::uint8_t* const buffer = state.WorkBuffer.data();
    source.ReadExactly(buffer, TBlockHeader::kSize);
    source.ReadExactly(buffer, kScreenLength);
    screen.Write(buffer, kScreenLength);
    source.Close();
    screen.Commit();
    log.LogMessage("Conversion completed", true);
}
