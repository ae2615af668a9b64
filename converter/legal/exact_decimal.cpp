/*
 * Reads decimal text into an exact sign, coefficient and power of ten, rounds scaled quotients to
 * whole units, and writes units back as text. ReadInto gathers digits through SignificantDigits,
 * which moves trailing zeros into the exponent; ReadExactAmount first lets ParseFloat judge the
 * syntax. RoundedQuotient scales, divides and rounds halves away from zero. Any limit that it or
 * the readers hit throws AmountTooLongError.
 */
#include "converter/legal/exact_decimal.h"

#include "converter/numbers/number_parse.h"

namespace convtaux {
namespace {

// 10^0 to 10^19, the largest power of ten in 64 bits, so the scaling loops use up a power 19 at a
// time.
constexpr std::uint64_t kPowersOfTen[20] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u,
    10000000000u, 100000000000u, 1000000000000u, 10000000000000u, 100000000000000u,
    1000000000000000u, 10000000000000000u, 100000000000000000u, 1000000000000000000u,
    10000000000000000000u};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char *LimitText(AmountLimit limit)
{
    switch (limit) {
    case AmountLimit::SignificantDigits:
        return "too many significant digits for the exact calculation";
    case AmountLimit::IntegerDigits:
        return "too many digits before the separator for the exact calculation";
    case AmountLimit::Magnitude:
        return "amount too large for the exact calculation";
    }
    return "amount beyond the exact calculation";
}

// Gathers the significant digits: leading zeros are skipped, zeros are held
// back until a later non-zero digit shows they are inside the coefficient.
class SignificantDigits {
public:
    // False when a 31st significant digit arrives.
    bool Add(int digit)
    {
        if (digit == 0) {
            if (count_ > 0)
                ++heldZeros_;
            return true;
        }
        // Held zeros count too, since this digit pulls them into the coefficient; trailing zeros
        // past the thirtieth digit are only held and never refused.
        if (count_ + heldZeros_ + 1 > kMaxSignificantDigits)
            return false;
        for (; heldZeros_ > 0; --heldZeros_, ++count_)
            coefficient_.MultiplyAdd(10, 0);
        coefficient_.MultiplyAdd(10, std::uint64_t(digit));
        ++count_;
        return true;
    }

    const WideUnsigned &Coefficient() const { return coefficient_; }
    int Count() const { return count_; }
    long long HeldZeros() const { return heldZeros_; }

private:
    WideUnsigned coefficient_;
    int count_ = 0;
    long long heldZeros_ = 0;
};

// Stops at the first character it does not expect and leaves the caller to judge the syntax; it
// returns false only on a 31st significant digit.
bool ReadInto(std::string_view text, char separator, ExactDecimal &number, int &count)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        number.negative = text[at++] == '-';

    SignificantDigits digits;
    long long exponent = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        if (!digits.Add(text[at] - '0'))
            return false;
    }
    if (at < text.size() && text[at] == separator) {
        for (++at; at < text.size() && IsDigit(text[at]); ++at) {
            if (!digits.Add(text[at] - '0'))
                return false;
            --exponent;
        }
    }
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool negativeMark = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negativeMark = text[at++] == '-';
        long long mark = 0;
        // Reading stops once the exponent reaches 500, so it is at most 4999 and any further
        // digits stay unread.
        for (; at < text.size() && IsDigit(text[at]) && mark < 500; ++at)
            mark = mark * 10 + (text[at] - '0');
        exponent += negativeMark ? -mark : mark;
    }
    number.coefficient = digits.Coefficient();
    // Each fractional digit lowered the exponent, and held zeros are added back: "1.50" ends with
    // coefficient 15 and exponent -2 + 1 = -1, while "1200" gives 12 × 10^2.
    number.exponent = exponent + digits.HeldZeros();
    count = digits.Count();
    return true;
}

WideUnsigned TimesPowerOfTen(WideUnsigned value, long long power)
{
    // Multiplies by 10^power in factors of at most 10^19; a power of zero or below changes
    // nothing, and overflow throws Magnitude.
    for (; power > 0; power -= 19) {
        if (!value.MultiplyAdd(kPowersOfTen[power < 19 ? power : 19], 0))
            throw AmountTooLongError(AmountLimit::Magnitude);
    }
    return value;
}

// floor(value / 10^power), stopping early once nothing is left.
WideUnsigned OverPowerOfTen(WideUnsigned value, long long power)
{
    // Successive floor divisions equal one floor division by the whole power, so the steps lose
    // nothing.
    for (; power > 0 && !value.IsZero(); power -= 19)
        value.Divide(kPowersOfTen[power < 19 ? power : 19]);
    return value;
}

} // namespace

AmountTooLongError::AmountTooLongError(AmountLimit limit)
    : std::runtime_error(LimitText(limit)), limit_(limit)
{
}

ExactDecimal ReadDecimalDigits(std::string_view text, const NumberFormat &format)
{
    ExactDecimal number;
    int count = 0;
    if (!ReadInto(text, format.decimalSeparator, number, count))
        throw AmountTooLongError(AmountLimit::SignificantDigits);
    return number;
}

ExactDecimal ReadExactAmount(std::string_view text, const NumberFormat &format)
{
    // Called only for its ConversionError; its value is discarded and the digits are read exactly
    // below.
    ParseFloat(text, format);  // the syntax and its message
    ExactDecimal number;
    int count = 0;
    if (!ReadInto(text, format.decimalSeparator, number, count))
        throw AmountTooLongError(AmountLimit::SignificantDigits);
    // count + exponent is the number of digits before the separator: "12345.6" gives 6 - 1 = 5,
    // and "1E40" gives 41 and throws. A zero amount, with count 0, skips the check.
    if (count > 0 && count + number.exponent > kMaxSignificantDigits)
        throw AmountTooLongError(AmountLimit::IntegerDigits);
    return number;
}

WideUnsigned RoundedQuotient(const WideUnsigned &value, std::uint64_t factor, long long scale,
                             std::uint64_t divisor)
{
    WideUnsigned product = value;
    if (!product.MultiplyAdd(factor, 0))
        throw AmountTooLongError(AmountLimit::Magnitude);
    product = TimesPowerOfTen(product, scale);

    // With D = divisor * 10^k: q1 = floor(p / divisor) and r1 its remainder.
    WideUnsigned quotient = product;
    const std::uint64_t remainder = quotient.Divide(divisor);
    if (scale >= 0) {
        // Round up when the remainder is at least half the divisor.
        if (remainder >= divisor - remainder)
            quotient.MultiplyAdd(1, 1);
        return quotient;
    }
    // k >= 1: p / D = floor(q1 / 10^k) + (q1 mod 10^k + r1 / divisor) / 10^k, and
    // since 10^k / 2 is a whole number, the fraction reaches one half exactly
    // when q1 mod 10^k >= 5 * 10^(k - 1): the digit of q1 at 10^(k - 1) is 5 or more.
    quotient = OverPowerOfTen(quotient, -scale - 1);
    const std::uint64_t lastDigit = quotient.Divide(10);
    if (lastDigit >= 5)
        quotient.MultiplyAdd(1, 1);
    return quotient;
}

std::string FormatUnits(bool negative, const WideUnsigned &units, int decimals,
                        const NumberFormat &format)
{
    const char separator = format.decimalSeparator;
    std::string digits = units.Decimal();
    // Pads to decimals + 1 digits so that a digit stands before the separator: 5 with 3 decimals
    // becomes "0005", written "0.005".
    if (digits.size() < std::size_t(decimals) + 1)
        digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
    std::string text;
    text.reserve(digits.size() + 2);
    if (negative && !units.IsZero())
        text += '-';
    text.append(digits, 0, digits.size() - std::size_t(decimals));
    if (decimals > 0) {
        text += separator;
        text.append(digits, digits.size() - std::size_t(decimals));
    }
    return text;
}

} // namespace convtaux
