/*
 * Drops a saved snapshot's header. WriteHeaderless reads the header's kSize bytes into the work
 * buffer and discards them. It copies every following byte into the replacement file through
 * CopyRest, then closes the source and commits. ConvertToHeaderless runs it on paths built from
 * state.fileName.
 */
#include "headerless_file.h"

#include "copy_data.h"
#include "replacement_file.h"
#include "source_file.h"

void WriteHeaderless(const TConversionPaths& paths, TTransferState& state, TActivityLog& log) {
    log.LogMessage("Converting to Headerless", true);
    TSourceFile source(paths.snapshot);
    TReplacementFile headerless(paths.temporary, paths.target);
    source.ReadExactly(state.WorkBuffer.data(), TBlockHeader::kSize);
    CopyRest(source, headerless, state.WorkBuffer);
    source.Close();
    headerless.Commit();
    log.LogMessage("Conversion completed", true);
}

void ConvertToHeaderless(TTransferState& state, TActivityLog& log) {
    WriteHeaderless(BesideSavedFile(state.fileName, state.fileName), state, log);
}
