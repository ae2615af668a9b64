#pragma once
// How ToDecimalForm is computed (internal to the number module).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "converter/numbers/decimal_form.h"
#include "converter/numbers/extended_bits.h"
#include "converter/numbers/power_of_ten.h"

namespace convtaux::decimal_form_detail {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(std::uint32_t pair, char *out)
{
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
}

// Writes n (< 10^9) as exactly nine digits.
inline void WriteNineDigits(std::uint32_t n, char *out)
{
    assert(n < 1000000000u);
    out[0] = char('0' + n / 100000000);
    const std::uint32_t rest = n % 100000000;
    const std::uint32_t high = rest / 10000;
    const std::uint32_t low = rest % 10000;
    WritePair(high / 100, out + 1);
    WritePair(high % 100, out + 3);
    WritePair(low / 100, out + 5);
    WritePair(low % 100, out + 7);
}

// x rounded to an integer, nearest, ties to even, for 0 <= x < 2^63.
inline std::uint64_t RoundToInteger(Extended x)
{
    assert(x >= 0 && x < 0x1p63L);
    return std::uint64_t(std::llrint(x));
}

// The rules of ToDecimalForm, inlined into the formatting functions so that
// the value is read where it was passed.
[[gnu::always_inline]] inline DecimalForm BuildDecimalForm(const Extended &value, int precision,
                                                           int decimals)
{
    DecimalForm form;
    const ExtendedBits bits = SplitExtended(value);
    if (bits.exponentField == 0)
        return form;
    if (bits.exponentField == 0x7FFF) {
        if ((bits.significand >> 48) == 0x8000) {
            form.Exponent = DecimalForm::kInfinity;
            form.Negative = bits.negative;
        } else {
            form.Exponent = DecimalForm::kNaN;
        }
        return form;
    }

    // First guess at the number of integer digits: floor(e2 * log10(2)) + 1,
    // with 19728 / 65536 for log10(2).  Right, or one too small (mended
    // below); under 2^-680 possibly one too large (a leading 0 digit then).
    const int binaryExponent = int(bits.exponentField) - 16383;
    int exponent = ((binaryExponent * 19728) >> 16) + 1;

    // The guess is at most 0.075 below e2 * log10(2), so |v| < 2^(e2+1) is
    // below 2.4 * 10^exponent and the scaled value below 2.4 * 10^18 < 2^63.
    const Extended scaled = ScaleByPowerOfTen(std::fabs(value), 18 - exponent);
    std::uint64_t image = RoundToInteger(scaled);
    if (image >= 1000000000000000000u) {
        image = RoundToInteger(Extended(image) / 10);
        ++exponent;
    }

    assert(image < 1000000000000000000u);
    char digits[DecimalForm::kMaxDigits];
    WriteNineDigits(std::uint32_t(image / 1000000000u), digits);
    WriteNineDigits(std::uint32_t(image % 1000000000u), digits + 9);

    long long cut = static_cast<long long>(exponent) + decimals;
    if (cut < 0)
        return form;
    cut = std::min<long long>(cut, std::clamp(precision, 2, DecimalForm::kMaxDigits));

    int count;
    if (cut >= DecimalForm::kMaxDigits) {
        count = DecimalForm::kMaxDigits;
    } else if (digits[cut] >= '5') {
        // Half up: add one to the last kept digit; nines that carry become
        // zeros at the end and are dropped.
        count = int(cut);
        while (count > 0 && digits[count - 1] == '9')
            --count;
        if (count == 0) {
            digits[0] = '1';
            count = 1;
            ++exponent;
        } else {
            ++digits[count - 1];
        }
    } else {
        count = int(cut);
    }
    while (count > 0 && digits[count - 1] == '0')
        --count;

    assert(count >= 0 && count <= 18);
    assert(count == 0 || digits[count - 1] != '0');
    std::memcpy(form.Digits.data(), digits, sizeof digits); // only the first count are used
    form.DigitCount = std::uint8_t(count);
    form.Exponent = std::int16_t(exponent);
    form.Negative = count > 0 && bits.negative;
    return form;
}

} // namespace convtaux::decimal_form_detail
