#pragma once

#include <cstdint>
#include <vector>

#include "outgoing_block.h"

// What a Spectrum waiting in LOAD *"b" needs to run Z80 code of ours: a one-line BASIC
// program that starts by itself, moves RAMTOP below address, loads the next block as code
// and calls it; then that block, the code for address.
std::vector<TOutgoingBlock> BootstrapBlocks(std::uint16_t address,
                                            const std::vector<std::uint8_t>& code);
