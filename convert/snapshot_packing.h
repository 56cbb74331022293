#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Packs bytes into the token format that the Spectrum-side snapshot loader unpacks
// (docs/SNAPSHOT_LOADER.md): literal runs and copies of earlier bytes of the same block,
// ended by 0xFF.
std::vector<std::uint8_t> PackBlock(std::span<const std::uint8_t> bytes);
