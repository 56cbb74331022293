#pragma once

#include <libspectrum.h>

#include <cstddef>
#include <cstdint>
#include <span>

// How many parts a TAP, TZX or PZX image holds: its blocks, the symbols of its generalised
// data blocks' tables and the texts of its selection and archive blocks, counted as
// libspectrum reads them, without reading them; a count that runs into damage stops there,
// and the reader proper says what is wrong. libspectrum keeps up to some hundred bytes for
// each part however few bytes of the file it takes, so the count bounds what reading the
// image costs.
std::size_t TapePartCount(libspectrum_id_t type, std::span<const std::uint8_t> image);
