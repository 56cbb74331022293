#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basic_tokeniser.h"
#include "file_kinds.h"
#include "outgoing_block.h"

// The program text in the file at path, made into the program; a file that cannot be read
// is a TransferError, text that is not a program a TBasicTextError naming the file.
TBasicProgram ReadBasicTextFile(const std::string& path);

// The program as SAVE *"b" sends it: its header (the program's length, autostart line or
// none, the length of the lines again since there are no variables) and the lines.
TOutgoingBlock ProgramBlock(const TBasicProgram& program, std::optional<std::uint16_t> autostart);

// "12 lines, 345 bytes": the program's size as the front ends show it.
std::string ProgramSizeText(const TBasicProgram& program);

// The program's name when none is given: the file's base name, cut to ten characters.
std::string ProgramNameFor(const std::string& path);

// Writes the block to outputPath as a tape image (named name) or, for any other format, as
// the block itself: header then data.
void WriteProgramFile(const TOutgoingBlock& block, const std::string& name,
                      const std::string& outputPath, TSaveFormat format);
