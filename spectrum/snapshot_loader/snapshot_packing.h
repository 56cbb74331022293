#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Packs bytes into the token format that the Spectrum-side snapshot loader unpacks
// (docs/SNAPSHOT_LOADER.md): literal runs and copies of earlier bytes of the same block,
// ended by 0xFF.
std::vector<std::uint8_t> PackBlock(std::span<const std::uint8_t> bytes);

// Where in a block of length bytes its packed tokens (without the end mark) can be put so
// that the loader unpacks them in place: at the end, where every byte is read before the
// unpacking writes over it, and the writing stays behind the reading until both reach the
// end together. No value when they do not fit.
std::optional<std::size_t> InPlaceStart(std::span<const std::uint8_t> packed, std::size_t length);
