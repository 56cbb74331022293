#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "spectrum_number.h"

// A number typed in a program line, read as the ROM reads it when the line is entered:
// digits, a fraction, an exponent (E or e, a sign, digits) or BIN and binary digits, with the
// ROM's habit of passing over spaces in some places and not in others.
struct TNumberLiteral {
    TSpectrumNumber::TForm form;
    // Where the ROM puts the hidden form: past the number and any spaces after it.
    std::size_t formAt;
};

// Reads the number starting at line[start] (a digit, a point, or the BIN keyword's code).
// Throws TNumberLiteralFault when the Spectrum would refuse it.
TNumberLiteral ReadNumberLiteral(const std::vector<std::uint8_t>& line, std::size_t start);

class TNumberLiteralFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
