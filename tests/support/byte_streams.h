#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A stream as the Interface 1 sends it: the 9-byte header, then the data.
Bytes BlockStream(std::uint8_t type, std::uint16_t start, std::uint16_t param1,
                  std::uint16_t param2, const Bytes& data);

Bytes Concat(std::initializer_list<Bytes> parts);
