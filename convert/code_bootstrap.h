#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "outgoing_block.h"

// What LOAD *"b" takes to start a Spectrum-side program of ours: a BASIC program that runs
// itself (10 CLEAR address-1: LOAD *"b" CODE: RANDOMIZE USR address), then the code as a
// CODE block for address. The code must lie in RAM above BASIC, at 24000 or more.
std::vector<TOutgoingBlock> CodeBootstrap(std::uint16_t address,
                                          std::span<const std::uint8_t> code);
