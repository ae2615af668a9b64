/*
 * Reads number texts. TryParseFloat scans spaces, sign, integer and fraction digits into a
 * DigitAccumulator, then an optional exponent and trailing spaces. It scales the gathered digits
 * once, by 10^(exponent - fraction digits). ParseFloat turns a refusal into a ConversionError
 * whose message comes from FloatRefusalText. ParseInt has its own decimal or "$" hexadecimal path,
 * with bounds that keep each step in range. The separator comes only from the NumberFormat
 * argument.
 */
#include "converter/numbers/number_parse.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/power_of_ten.h"

namespace convtaux {
namespace {

[[noreturn]] void RefuseFloat(std::string_view text)
{
    throw ConversionError(FloatRefusalText(text));
}

[[noreturn]] void RefuseInteger(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw ConversionError(message);
}

// ASCII digits only, whatever the locale.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only the space character, code 32, is skipped; a tab ends the skip.
std::size_t SkipSpaces(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// Accumulates digits as a := a * 10 + d, each step rounded to extended.  While
// a stays below 2^64 every step is exact, so an integer does the same work.
// A step that overflows to infinity is remembered: the later scaling may bring
// the value back to zero (ScaleByPowerOfTen gives 0 below 10^-5120), but the
// overflow has already made the text invalid.
//   "." followed by 5,120 nines: a overflows at the 4,933rd digit -> Overflowed()
class DigitAccumulator {
public:
    void Add(int digit)
    {
        if (!extended_) {
            // The bound keeps whole_ * 10 + 9 within 64 bits, so the integer path stays exact.
            if (whole_ <= (UINT64_MAX - 9) / 10) {
                whole_ = whole_ * 10 + unsigned(digit);
                return;
            }
            // From here on the value stays in extended, and the integer is not used again.
            value_ = Extended(whole_);
            extended_ = true;
        }
        value_ = value_ * 10;
        value_ = value_ + digit;
        if (std::isinf(value_))
            overflowed_ = true;
    }

    Extended Value() const { return extended_ ? value_ : Extended(whole_); }
    bool Overflowed() const { return overflowed_; }

private:
    std::uint64_t whole_ = 0;
    Extended value_ = 0;
    bool extended_ = false;
    bool overflowed_ = false;
};

} // namespace

std::string FloatRefusalText(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    return message;
}

Extended ParseFloat(std::string_view text, const NumberFormat &format)
{
    const FloatReading reading = TryParseFloat(text, format);
    if (!reading.value)
        RefuseFloat(text);
    return *reading.value;
}

FloatReading TryParseFloat(std::string_view text, const NumberFormat &format)
{
    const char separator = format.decimalSeparator;
    std::size_t at = SkipSpaces(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    DigitAccumulator mantissa;
    // The separator alone counts as consumed, so "." reads as 0, while "", "+" and "E5" are
    // refused with NoDigits.
    bool consumed = false;
    while (at < text.size() && IsDigit(text[at])) {
        mantissa.Add(text[at++] - '0');
        consumed = true;
    }
    long long fractionDigits = 0;
    if (at < text.size() && text[at] == separator) {
        ++at;
        consumed = true;
        while (at < text.size() && IsDigit(text[at])) {
            mantissa.Add(text[at++] - '0');
            ++fractionDigits;
        }
    }
    if (!consumed)
        return {std::nullopt, FloatRefusal::NoDigits};

    long long exponent = 0;
    // With no digits after "E" the exponent stays 0, so "1e" reads as 1.
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negativeExponent = text[at] == '-';
            ++at;
        }
        // Reading stops once the exponent reaches 500: any further digit is
        // left over and refuses the text.
        while (at < text.size() && IsDigit(text[at]) && exponent < 500)
            exponent = exponent * 10 + (text[at++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }

    at = SkipSpaces(text, at);
    // A character left over refuses the text; this includes a grouping comma and an exponent digit
    // read after 500 was reached.
    if (at != text.size())
        return {std::nullopt, FloatRefusal::TrailingText};
    // Checked after the trailing text, so a text that both overflows and has leftover characters
    // is refused as TrailingText.
    if (mantissa.Overflowed())
        return {std::nullopt, FloatRefusal::OutOfRange};

    // Clamping to plus or minus 5120 keeps the int cast in range without changing the result,
    // since ScaleByPowerOfTen saturates there; "12.5E1" gives digits 125, one fraction digit and
    // scale 0.
    const long long scale = std::clamp<long long>(exponent - fractionDigits, -kPowerOfTenLimit,
                                                  kPowerOfTenLimit);
    Extended value = ScaleByPowerOfTen(mantissa.Value(), int(scale));
    // Overflow in the scaling refuses the text; underflow gives zero and is accepted.
    if (!std::isfinite(value))
        return {std::nullopt, FloatRefusal::OutOfRange};
    // The sign is applied last, so "-0" gives a negative zero.
    return {negative ? -value : value, FloatRefusal::None};
}

std::int32_t ParseInt(std::string_view text)
{
    std::size_t at = SkipSpaces(text, 0);
    // Hexadecimal texts take no sign and no trailing spaces.
    if (at < text.size() && text[at] == '$') {
        ++at;
        if (at == text.size())
            RefuseInteger(text);
        std::uint32_t value = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            unsigned digit;
            if (IsDigit(c))
                digit = unsigned(c - '0');
            else if (c >= 'A' && c <= 'F')
                digit = unsigned(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                digit = unsigned(c - 'a' + 10);
            else
                RefuseInteger(text);
            // Refusing above 0x0FFFFFFF before the step keeps value * 16 + digit within 32 bits,
            // so at most eight significant hex digits are read.
            if (value > 0x0FFFFFFFu)
                RefuseInteger(text);
            value = value * 16 + digit;
        }
        return std::int32_t(value);
    }

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size())
        RefuseInteger(text);
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        // Refusing above 214748364 before each digit keeps value at most 2147483649, leaving the
        // decision to the range test below: "-2147483648" reads and "2147483648" is refused.
        if (!IsDigit(text[at]) || value > 214748364)
            RefuseInteger(text);
        value = value * 10 + (text[at] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        RefuseInteger(text);
    return std::int32_t(value);
}

} // namespace convtaux
