#include "spectrum_number.h"

namespace {

constexpr std::uint32_t kTopBit = 0x80000000u;
constexpr int kLargestExponent = 255;

}  // namespace

TSpectrumNumber TSpectrumNumber::Integer(std::uint16_t value) {
    TSpectrumNumber number;
    number.value_ = value;
    return number;
}

TSpectrumNumber TSpectrumNumber::FromFloating(int exponent, std::uint32_t mantissa) {
    TSpectrumNumber number;
    if (exponent == 0) return number;  // zero is the same five zero bytes in either form
    number.integer_ = false;
    number.exponent_ = exponent;
    number.mantissa_ = mantissa;
    return number;
}

TSpectrumNumber::TForm TSpectrumNumber::Form() const {
    if (integer_) {
        return {0, 0, static_cast<std::uint8_t>(value_ & 0xFF),
                static_cast<std::uint8_t>(value_ >> 8), 0};
    }
    // The sign (always plus here) takes the place of the mantissa's top bit.
    const std::uint32_t stored = mantissa_ & ~kTopBit;
    return {static_cast<std::uint8_t>(exponent_), static_cast<std::uint8_t>(stored >> 24),
            static_cast<std::uint8_t>(stored >> 16), static_cast<std::uint8_t>(stored >> 8),
            static_cast<std::uint8_t>(stored)};
}

// A short whole number restated as a floating one, as the calculator does before floating
// arithmetic; exact for every 16-bit value.
TSpectrumNumber TSpectrumNumber::Floating() const {
    if (!integer_ || value_ == 0) return *this;
    int exponent = 128;
    std::uint32_t mantissa = value_;
    while ((mantissa & kTopBit) == 0) mantissa <<= 1;
    for (std::uint32_t v = value_; v != 0; v >>= 1) ++exponent;
    return FromFloating(exponent, mantissa);
}

// Shifts the mantissa left until its top bit is set, bringing in the rounding byte's bits
// as it turns (the byte rotates rather than shifts), then rounds up when the byte's top bit
// is set. Running out of exponent gives zero, or the smallest number when the top bit is set.
TSpectrumNumber TSpectrumNumber::Normalised(int exponent, std::uint32_t mantissa,
                                            std::uint8_t roundingByte) {
    for (int shifts = 1; (mantissa & kTopBit) == 0; ++shifts) {
        const std::uint32_t bitIn = roundingByte >> 7;
        roundingByte = static_cast<std::uint8_t>((roundingByte << 1) | bitIn);
        mantissa = (mantissa << 1) | bitIn;
        if (--exponent == 0) return Underflowed(0, mantissa);
        if (shifts == 32) return {};  // given up after 32, whatever the last one brought
    }
    if (roundingByte & 0x80) {
        if (++mantissa == 0) {
            mantissa = kTopBit;
            if (++exponent > kLargestExponent) throw NumberTooBig();
        }
    }
    return FromFloating(exponent, mantissa);
}

// A product or quotient too small to hold: zero, except that a zero exponent byte with the
// mantissa's top bit set leaves the smallest number there is.
TSpectrumNumber TSpectrumNumber::Underflowed(int exponentByte, std::uint32_t mantissa) {
    if (exponentByte == 0 && (mantissa & kTopBit)) return FromFloating(1, kTopBit);
    return {};
}

TSpectrumNumber TSpectrumNumber::Plus(const TSpectrumNumber& other) const {
    if (integer_ && other.integer_) {
        const std::uint32_t sum = std::uint32_t{value_} + other.value_;
        if (sum <= 0xFFFF) return Integer(static_cast<std::uint16_t>(sum));
    }
    const TSpectrumNumber a = Floating();
    const TSpectrumNumber b = other.Floating();
    const TSpectrumNumber& larger = b.exponent_ >= a.exponent_ ? b : a;
    const TSpectrumNumber& smaller = b.exponent_ >= a.exponent_ ? a : b;
    // The smaller is shifted to the larger's exponent; the last bit shifted out rounds it.
    const int shift = larger.exponent_ - smaller.exponent_;
    std::uint32_t addend = smaller.mantissa_;
    if (shift >= 33) {
        addend = 0;
    } else if (shift > 0) {
        const bool lastOut = (std::uint64_t{addend} >> (shift - 1)) & 1;
        addend = static_cast<std::uint32_t>(std::uint64_t{addend} >> shift);
        if (lastOut) ++addend;
    }
    std::uint64_t sum = std::uint64_t{larger.mantissa_} + addend;
    int exponent = larger.exponent_;
    if (sum >> 32) {
        const bool lastOut = sum & 1;
        sum >>= 1;
        if (lastOut) sum = (sum + 1) & 0xFFFFFFFFu;  // a carry out of 32 bits is lost
        if (++exponent > kLargestExponent) throw NumberTooBig();
    }
    return Normalised(exponent, static_cast<std::uint32_t>(sum), 0);
}

namespace {

// The exponent of a product or quotient as the ROM works it out from the two exponents'
// sum or difference in eight bits and the carry; true in underflow when it is too small.
struct TResultExponent {
    int value;
    bool underflow;
};

TResultExponent ResultExponent(int eightBits, bool carry, bool negative, bool topBitSet) {
    if (negative) {
        if (!carry) throw NumberTooBig();
        carry = false;
    }
    const int exponent = ((eightBits ^ 0x80) + 1) & 0xFF;
    if (exponent == 0 && !carry && topBitSet) throw NumberTooBig();
    return {exponent, carry};
}

}  // namespace

TSpectrumNumber TSpectrumNumber::Times(const TSpectrumNumber& other) const {
    if (integer_ && other.integer_) {
        const std::uint32_t product = std::uint32_t{value_} * other.value_;
        if (product <= 0xFFFF) return Integer(static_cast<std::uint16_t>(product));
    }
    const TSpectrumNumber a = Floating();
    const TSpectrumNumber b = other.Floating();
    if (a.exponent_ == 0 || b.exponent_ == 0) return {};
    const std::uint64_t product = std::uint64_t{a.mantissa_} * b.mantissa_;
    const auto high = static_cast<std::uint32_t>(product >> 32);
    const auto roundingByte = static_cast<std::uint8_t>(product >> 24);
    int sum = a.exponent_ + b.exponent_;
    bool carry = sum > 0xFF;
    sum &= 0xFF;
    if (sum == 0) carry = false;
    const int less = (sum - 1) & 0xFF;
    const TResultExponent exponent =
        ResultExponent(less, !carry, (less & 0x80) != 0, (high & kTopBit) != 0);
    if (exponent.underflow) return Underflowed(exponent.value, high);
    return Normalised(exponent.value == 0 ? 256 : exponent.value, high, roundingByte);
}

TSpectrumNumber TSpectrumNumber::DividedBy(const TSpectrumNumber& divisor) const {
    const TSpectrumNumber a = Floating();
    const TSpectrumNumber b = divisor.Floating();
    if (b.exponent_ == 0) throw NumberTooBig();
    if (a.exponent_ == 0) return {};
    // 33 quotient bits by restoring division: 32 for the mantissa and one that rounds it.
    // The ROM works out a 34th from the remainder it has already reduced, so that one is
    // always 0: a quotient below 1 is shifted up and never rounded.
    std::uint64_t remainder = a.mantissa_;
    std::uint64_t quotient = 0;
    for (int bit = 0; bit < 33; ++bit) {
        const bool fits = remainder >= b.mantissa_;
        if (fits) remainder -= b.mantissa_;
        quotient = (quotient << 1) | (fits ? 1 : 0);
        remainder <<= 1;
    }
    const auto mantissa = static_cast<std::uint32_t>(quotient >> 1);
    const auto roundingByte = static_cast<std::uint8_t>((quotient & 1) << 7);
    const int difference = (a.exponent_ - b.exponent_) & 0xFF;
    const bool borrow = a.exponent_ < b.exponent_;
    const TResultExponent exponent =
        ResultExponent(difference, borrow, (difference & 0x80) != 0, (mantissa & kTopBit) != 0);
    if (exponent.underflow) return Underflowed(exponent.value, mantissa);
    return Normalised(exponent.value == 0 ? 256 : exponent.value, mantissa, roundingByte);
}
