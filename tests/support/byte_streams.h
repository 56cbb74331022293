#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A stream as the Interface 1 sends it: the 9-byte header, then the data.
Bytes BlockStream(std::uint8_t type, std::uint16_t start, std::uint16_t param1,
                  std::uint16_t param2, const Bytes& data);

// size bytes of the recognisable pattern i * step + offset (mod 256).
Bytes PatternBytes(std::size_t size, unsigned step, unsigned offset);

Bytes Concat(std::initializer_list<Bytes> parts);

// The characters of text as bytes.
Bytes TextBytes(const std::string& text);
