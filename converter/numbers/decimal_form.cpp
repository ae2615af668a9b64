#include "converter/numbers/decimal_form.h"

#include <algorithm>
#include <cmath>

#include "converter/numbers/extended_bits.h"
#include "converter/numbers/power_of_ten.h"

namespace convtaux {
namespace {

constexpr Extended kTwoTo63 = 0x1P63L;
constexpr Extended kTenTo18 = 1000000000000000000.0L;

// Nearest integer, ties to even, for 0 <= x.  Below 2^63 adding and taking
// away 2^63 leaves exactly the integer part rounded in the current mode.
Extended RoundToInteger(Extended x)
{
    if (x < kTwoTo63)
        x = (x + kTwoTo63) - kTwoTo63;
    return x;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes n (< 10^9) as exactly nine digits.
void WriteNineDigits(std::uint32_t n, char *out)
{
    out[0] = char('0' + n / 100000000);
    n %= 100000000;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t pair = n / 1000000;
        out[1 + 2 * i] = kDigitPairs[2 * pair];
        out[2 + 2 * i] = kDigitPairs[2 * pair + 1];
        n = (n % 1000000) * 100;
    }
}

} // namespace

DecimalForm ToDecimalForm(Extended value, int precision, int decimals)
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

    Extended scaled = RoundToInteger(ScaleByPowerOfTen(std::fabs(value), 18 - exponent));
    if (scaled >= kTenTo18) {
        scaled /= 10;
        ++exponent;
    }
    const std::uint64_t image = std::uint64_t(RoundToInteger(scaled));

    char digits[18];
    WriteNineDigits(std::uint32_t(image / 1000000000u), digits);
    WriteNineDigits(std::uint32_t(image % 1000000000u), digits + 9);

    long long cut = static_cast<long long>(exponent) + decimals;
    if (cut < 0)
        return form;
    cut = std::min<long long>(cut, std::clamp(precision, 2, 18));

    int count;
    if (cut >= 18) {
        count = 18;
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

    std::copy(digits, digits + count, form.Digits.begin());
    form.DigitCount = std::uint8_t(count);
    form.Exponent = std::int16_t(exponent);
    form.Negative = count > 0 && bits.negative;
    return form;
}

} // namespace convtaux
