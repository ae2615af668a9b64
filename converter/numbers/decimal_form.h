#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "converter/numbers/extended.h"

namespace convtaux {

// The decimal image of a value: 0.d1d2... x 10^Exponent.
struct DecimalForm {
    static constexpr std::int16_t kInfinity = 32767;
    static constexpr std::int16_t kNaN = -32768;
    // Significant digits an image holds: precision and decimal places of the
    // texts are capped at this.
    static constexpr int kMaxDigits = 18;

    std::int16_t Exponent = 0;   // digits before the decimal point; kInfinity, kNaN
    bool Negative = false;
    std::uint8_t DigitCount = 0; // 0..kMaxDigits
    std::array<char, kMaxDigits> Digits{}; // '0'..'9', most significant first; the
                                           // first DigitCount are used, the last never '0'

    std::string_view DigitText() const { return {Digits.data(), DigitCount}; }
};

// Reduces |v| to 18 significant digits (nearest, ties to even), then cuts at
// min(precision, Exponent + decimals) significant digits, rounding half up on
// the first dropped digit.  `precision` lies in 2..18; `decimals` is the number
// of decimal places wanted, 9999 for no limit (any int is taken).
// Zero, denormals and values wholly below the last wanted place give no digits
// and Exponent 0.  A value whose digits all round away keeps its Exponent but
// never its sign: a zero is never negative.
//   ToDecimalForm(2.675L, 6, 2)  -> Exponent 1, Digits "268"
//   ToDecimalForm(-0.001L, 6, 2) -> Exponent -2, no digits, not negative
//   ToDecimalForm(1.0L / 3, 15, 9999) -> Exponent 0, Digits "333333333333333"
DecimalForm ToDecimalForm(Extended value, int precision, int decimals);

} // namespace convtaux
