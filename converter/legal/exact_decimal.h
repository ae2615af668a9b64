#pragma once
// Exact decimal numbers for the legal rules: a sign, an integer coefficient
// of at most 30 digits and a power of ten, read from text without any binary
// rounding, and the one rounding rule of the legal conversions.
//   ReadExactAmount("-1.50", '.')  == {negative, 15, -1}
//   RoundedQuotient(1005, 1, -1, 1)   == 101   (100.5 rounds away from zero)
//   RoundedQuotient(1000000, 1, 7, 655957) == 15244902 (1000000 / 6.55957 = 152449.017... in cents)
//   FormatUnits(true, 101, 2, '.') == "-1.01"
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "converter/legal/wide_unsigned.h"
#include "converter/numbers/format_settings.h"

namespace convtaux {

inline constexpr int kMaxSignificantDigits = 30;

struct ExactDecimal {
    bool negative = false;
    WideUnsigned coefficient;   // no trailing zero digit
    long long exponent = 0;     // value = (-1)^negative * coefficient * 10^exponent
};

// Why the legal rules cannot take an amount although it is a number.
enum class AmountLimit {
    SignificantDigits,  // more than 30 significant digits
    IntegerDigits,      // more than 30 digits before the separator
    Magnitude,          // a product beyond 256 bits
};

// An amount the legal rules cannot take; programs word it from Limit().
class AmountTooLongError : public std::runtime_error {
public:
    explicit AmountTooLongError(AmountLimit limit);

    AmountLimit Limit() const { return limit_; }

private:
    AmountLimit limit_;
};

// Reads an amount written with the decimal separator of `format`: the
// number module's ParseFloat decides whether the text is a number (and gives its ConversionError
// otherwise); its digits are then read exactly.  Throws AmountTooLongError for more than 30 significant digits or
// more than 30 digits before the separator.
//   ReadExactAmount("123456789012345678.90", {}) == {false, 1234567890123456789, -1}
ExactDecimal ReadExactAmount(std::string_view text, const NumberFormat &format);

// The digits of a text already known to be a number (spaces, sign, digits,
// the decimal separator of `format`, digits, exponent), at most 30
// significant digits.
//   ReadDecimalDigits("340.750", {}) == {false, 34075, -2}
ExactDecimal ReadDecimalDigits(std::string_view text, const NumberFormat &format);

// The legal rounding, written once: the integer nearest to
// value * factor * 10^scale / divisor, halfway cases away from zero (on the
// magnitude: the caller keeps the sign).  divisor > 0.  Throws
// AmountTooLongError should the product leave 256 bits (the limits of
// ReadExactAmount keep every conversion far below).
WideUnsigned RoundedQuotient(const WideUnsigned &value, std::uint64_t factor, long long scale,
                             std::uint64_t divisor);

// units * 10^-decimals as text with the decimal separator of `format`, no
// grouping, at least one digit before the separator; a zero shows no sign.
//   FormatUnits(false, 5, 3, {}) == "0.005"    FormatUnits(true, 0, 2, {}) == "0.00"
std::string FormatUnits(bool negative, const WideUnsigned &units, int decimals,
                        const NumberFormat &format);

} // namespace convtaux
