#include "headerless_file.h"

#include "copy_data.h"
#include "replacement_file.h"
#include "source_file.h"

void ConvertToHeaderless(TTransferState& state, TActivityLog& log) {
    log.LogMessage("Converting to Headerless", true);
    TSourceFile source(state.fileName);
    TReplacementFile headerless(state.fileName + ".$$$", state.fileName);
    source.ReadExactly(state.WorkBuffer.data(), TBlockHeader::kSize);
    CopyRest(source, headerless, state.WorkBuffer);
    source.Close();
    headerless.Commit();
    log.LogMessage("Conversion completed", true);
}
