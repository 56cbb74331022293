#pragma once

#include <cstddef>
#include <optional>
#include <string>

// How many bytes the open port at fd may hold after its driver says they have left, for
// its driver (as the port list names it): a pl2303 or ch341 adapter's 256-byte FIFO, which
// its driver cannot see into, and one more byte that the chip may send into the Interface
// 1's store after CTS falls; nothing for UARTs and adapters whose driver asks the chip.
// A pseudo-terminal reports nothing of its queue, so nothing bounds what it holds.
std::optional<std::size_t> UnseenCapacity(int fd, const std::string& driver);
