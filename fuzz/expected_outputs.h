#pragma once

#include <string>

#include "fuzz_check.h"

// What the conversions should make, worked out here on their own terms, so a harness can
// compare the files on disk with them.

// The block's data bytes: everything after the 9-byte header.
Bytes DataOf(const Bytes& snapshot);

// The block as a TAP image, or a TZX one: a header block named after the saved file and a
// data block of every byte after the header.
Bytes TapeImageOf(const Bytes& snapshot, const std::string& savedName, bool tzx);

// A listing as the BASIC conversion writes it: lines ended by CR LF, each a line number
// in four characters, a space and printable text.
bool IsWellFormedListing(const std::string& listing);
