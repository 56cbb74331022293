#include "number_literal.h"

#include "keyword_table.h"

namespace {

constexpr std::uint8_t kEndOfLine = 13;
constexpr std::uint8_t kBinCode = KeywordCode("BIN");

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// The ROM's character pointer while it reads a number: some steps pass over spaces and
// control codes (with their parameters), one does not.
class TLineCursor {
  public:
    TLineCursor(const std::vector<std::uint8_t>& line, std::size_t at) : line_(line), at_(at) {}

    std::uint8_t Here() const { return at_ < line_.size() ? line_[at_] : kEndOfLine; }
    std::size_t Position() const { return at_; }
    // The next byte, nothing passed over.
    std::uint8_t Step() {
        ++at_;
        return Here();
    }
    // The byte here or the first after it that is not passed over.
    std::uint8_t Significant() {
        for (std::uint8_t c = Here(); c < 0x21 && c != kEndOfLine; c = Here()) {
            if (c >= 0x16 && c <= 0x17) {
                at_ += 3;
            } else if (c >= 0x10 && c <= 0x15) {
                at_ += 2;
            } else {
                at_ += 1;
            }
        }
        return Here();
    }
    std::uint8_t NextSignificant() {
        ++at_;
        return Significant();
    }

  private:
    const std::vector<std::uint8_t>& line_;
    std::size_t at_;
};

const TSpectrumNumber kTen = TSpectrumNumber::Integer(10);

// Whole-number digits, each step x * 10 + digit; the digits must follow one another.
TSpectrumNumber ReadDigits(TLineCursor& cursor) {
    TSpectrumNumber value = TSpectrumNumber::Integer(0);
    for (std::uint8_t c = cursor.Here(); IsDigit(c); c = cursor.Step()) {
        value =
            TSpectrumNumber::Integer(static_cast<std::uint16_t>(c - '0')).Plus(value.Times(kTen));
    }
    return value;
}

// x times or divided by ten to the power, by the powers 10, 100, 10000 ... for each bit.
TSpectrumNumber ScaleByTen(TSpectrumNumber value, int power, bool divide) {
    TSpectrumNumber factor = kTen;
    for (;;) {
        const bool bit = power & 1;
        power >>= 1;
        if (bit) value = divide ? value.DividedBy(factor) : value.Times(factor);
        if (power == 0) return value;
        factor = factor.Times(factor);
    }
}

TSpectrumNumber ReadExponent(TLineCursor& cursor, TSpectrumNumber value) {
    const std::uint8_t e = cursor.Here();
    if (e != 'E' && e != 'e') return value;
    bool negative = false;
    std::uint8_t c = cursor.NextSignificant();
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = cursor.NextSignificant();
    }
    if (!IsDigit(c)) throw TNumberLiteralFault("a number's exponent has no digits");
    int power = 0;
    for (; IsDigit(c); c = cursor.Step()) {
        power = power * 10 + (c - '0');
        if (power > 127) throw NumberTooBig();
    }
    if (power == 0) return value;
    return ScaleByTen(value, power, negative);
}

TSpectrumNumber ReadBinary(TLineCursor& cursor) {
    std::uint32_t value = 0;
    for (std::uint8_t c = cursor.NextSignificant(); c == '0' || c == '1';
         c = cursor.NextSignificant()) {
        value = value * 2 + (c - '0');
        if (value > 0xFFFF) throw NumberTooBig();
    }
    return TSpectrumNumber::Integer(static_cast<std::uint16_t>(value));
}

// Fraction digits: a tenth, a hundredth ... each the last divided by ten, times the digit.
TSpectrumNumber ReadFraction(TLineCursor& cursor, TSpectrumNumber value) {
    TSpectrumNumber place = TSpectrumNumber::Integer(1);
    for (std::uint8_t c = cursor.Significant(); IsDigit(c); c = cursor.NextSignificant()) {
        place = place.DividedBy(kTen);
        value =
            value.Plus(TSpectrumNumber::Integer(static_cast<std::uint16_t>(c - '0')).Times(place));
    }
    return value;
}

TSpectrumNumber ReadDecimal(TLineCursor& cursor) {
    if (cursor.Here() == '.') {
        if (!IsDigit(cursor.NextSignificant())) throw TNumberLiteralFault("a point with no digits");
        return ReadExponent(cursor, ReadFraction(cursor, TSpectrumNumber::Integer(0)));
    }
    TSpectrumNumber value = ReadDigits(cursor);
    if (cursor.Here() != '.') return ReadExponent(cursor, value);
    if (!IsDigit(cursor.NextSignificant())) return ReadExponent(cursor, value);
    return ReadExponent(cursor, ReadFraction(cursor, value));
}

}  // namespace

TNumberLiteral ReadNumberLiteral(const std::vector<std::uint8_t>& line, std::size_t start) {
    TLineCursor cursor(line, start);
    const TSpectrumNumber value =
        line[start] == kBinCode ? ReadBinary(cursor) : ReadDecimal(cursor);
    cursor.Significant();
    return {value.Form(), cursor.Position()};
}
