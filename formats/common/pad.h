#pragma once

#include <string>

// The text right-aligned in a field of width characters: a longer text keeps only its
// first width characters, a shorter one is prefixed with spaces.
std::string PadLeft(const std::string& text, std::size_t width);

// The decimal number right-aligned the same way, so 12345 in width 4 gives "1234".
std::string PadNumber(long number, std::size_t width);
