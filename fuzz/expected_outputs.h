#pragma once

#include <optional>
#include <string>

#include "fuzz_check.h"

// What the conversions should make, worked out here on their own terms, so a harness can
// compare the files on disk with them.

// The block's data bytes: everything after the 9-byte header.
Bytes DataOf(const Bytes& snapshot);

// The main output a saved file's extension asks for.
enum class TMainOutput { kSnapshot, kTap, kTzx, kHeaderless };

struct TSavedName {
    const char* name;
    TMainOutput output;
};

// What the saved file becomes once its main output is made: itself, its data bytes, or a
// TAP or TZX image of a header block named after the file and a data block. Nothing when
// the conversion must refuse it: no whole header, or for a tape, data bytes that are not
// as many as the header announces or too many for a tape block.
std::optional<Bytes> MainOutputOf(const Bytes& file, const TSavedName& saved);

// A listing as the BASIC conversion writes it: lines ended by CR LF, each a line number
// in four characters, a space and printable text.
bool IsWellFormedListing(const std::string& listing);
