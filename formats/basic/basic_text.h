#pragma once

#include <functional>
#include <string>

#include "conversion_paths.h"
#include "source_file.h"

// Hands each line of the BASIC program in the snapshot to the sink, as text without a line
// end.
void ListProgram(TSourceFile& snapshot, const std::function<void(const std::string&)>& sink);

// Writes a text listing of the BASIC program in paths.snapshot to paths.target, lines ending
// in CR LF.
void WriteBasicText(const TConversionPaths& paths);

// Writes a text listing of the BASIC program saved at savedPath to that name with ".BAS"
// appended. A program block with no data gives an empty listing.
void ConvertToBasicText(const std::string& savedPath);
