#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

// A number as the Spectrum's calculator holds it, for working out the hidden form the ROM
// stores after a number typed in a program line. Only what reading a literal needs is here:
// the operands are never negative. Each operation rounds exactly as the 48K ROM's own
// routine does, so a chain of them gives the ROM's bytes.
class TSpectrumNumber {
  public:
    // The 5-byte form: 0, sign, low, high, 0 for a whole number up to 65535; otherwise an
    // exponent (128 + the power of two) and four bytes of mantissa whose first bit (always 1)
    // is replaced by the sign.
    using TForm = std::array<std::uint8_t, 5>;

    static TSpectrumNumber Integer(std::uint16_t value);
    TForm Form() const;

    TSpectrumNumber Plus(const TSpectrumNumber& other) const;
    TSpectrumNumber Times(const TSpectrumNumber& other) const;
    TSpectrumNumber DividedBy(const TSpectrumNumber& divisor) const;

  private:
    // A whole number in the short form, or a floating one: mantissa / 2^32 * 2^(exponent -
    // 128), the mantissa's top bit set; exponent 0 is zero.
    bool integer_ = true;
    std::uint16_t value_ = 0;
    int exponent_ = 0;
    std::uint32_t mantissa_ = 0;

    TSpectrumNumber Floating() const;
    static TSpectrumNumber FromFloating(int exponent, std::uint32_t mantissa);
    static TSpectrumNumber Normalised(int exponent, std::uint32_t mantissa,
                                      std::uint8_t roundingByte);
    static TSpectrumNumber Underflowed(int exponentByte, std::uint32_t mantissa);
};

// The calculator's report 6: a result beyond the largest number it holds.
class NumberTooBig : public std::overflow_error {
  public:
    NumberTooBig() : std::overflow_error("number too big") {}
};
