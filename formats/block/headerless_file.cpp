/*
 * Writes a saved snapshot's data without its 9-byte header, through a replacement file committed
 * only after the source is closed.
 */
#include "headerless_file.h"

#include "block_header.h"
#include "copy_data.h"
#include "replacement_file.h"
#include "source_file.h"

void WriteHeaderless(const TConversionPaths& paths) {
    TSourceFile source(paths.snapshot);
    TReplacementFile headerless(paths.temporary, paths.target);
    TBlockHeader header;
    // Read only to pass over it.
    source.ReadExactly(header.bytes.data(), TBlockHeader::kSize);
    CopyRest(source, headerless);
    source.Close();
    headerless.Commit();
}

void ConvertToHeaderless(const std::string& savedPath) {
    WriteHeaderless(BesideSavedFile(savedPath, savedPath));
}
