#pragma once

#include <libspectrum.h>

#include <cstddef>
#include <cstdint>
#include <span>

// How many blocks a TAP, TZX or PZX image holds, counted from the blocks' own lengths
// without reading them; a count that runs into damage stops there, and the reader proper
// says what is wrong. libspectrum keeps some hundred bytes for each block however short, so
// the count bounds what reading the image takes.
std::size_t TapeBlockCount(libspectrum_id_t type, std::span<const std::uint8_t> image);
