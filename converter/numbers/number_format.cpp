/*
 * Spells an extended value as fixed or general text. Both public functions first build a
 * DecimalForm with the inlined builder. Infinities and NaNs are answered by IsSpecial before
 * anything is written. Otherwise sign, digits and separator go into a stack buffer of kBufferSize
 * bytes, which is then copied into a string. WriteScientific, WriteIntegerPart and WriteUnsigned
 * move the same out pointer forward and hand back where the next character goes.
 */
#include "converter/numbers/number_format.h"

#include <algorithm>

#include "converter/numbers/decimal_form.h"
#include "converter/numbers/decimal_form_builder.h"
#include "converter/numbers/format_settings.h"

namespace convtaux {
namespace {

// Longest text: "-", 18 integer digits, separator, 18 decimals.
constexpr int kBufferSize = 48;

// Collects the digits least significant first, then copies them back in order; the do-while writes
// "0" for zero.
char *WriteUnsigned(unsigned value, char *out)
{
    char reversed[8];
    int length = 0;
    do {
        reversed[length++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (length > 0)
        *out++ = reversed[--length];
    return out;
}

// d[.ddd]E[-]x: the first digit ("0" when there is none), the other digits
// after the separator, then the power of ten of the first digit.
char *WriteScientific(const DecimalForm &form, char separator, char *out)
{
    *out++ = form.DigitCount > 0 ? form.Digits[0] : '0';
    if (form.DigitCount > 1) {
        *out++ = separator;
        out = std::copy(form.Digits.begin() + 1, form.Digits.begin() + form.DigitCount, out);
    }
    *out++ = 'E';
    // A form 0.d1d2... x 10^Exponent is d1.d2... x 10^(Exponent - 1): digits "123457" with
    // Exponent 7 give "1.23457E6", and a form with no digits gives "0E0".
    const int power = form.DigitCount > 0 ? form.Exponent - 1 : 0;
    if (power < 0)
        *out++ = '-';
    return WriteUnsigned(unsigned(power < 0 ? -power : power), out);
}

// The integer part: "0", or Exponent characters, digits then filling zeros.
// Returns the number of digits used.
int WriteIntegerPart(const DecimalForm &form, char *&out)
{
    if (form.Exponent <= 0) {
        *out++ = '0';
        return 0;
    }
    // Places past the form's own digits are written as zeros: digits "12" with Exponent 3 give
    // "120", and 2 is returned.
    const int used = std::min<int>(form.Exponent, form.DigitCount);
    out = std::copy(form.Digits.begin(), form.Digits.begin() + used, out);
    out = std::fill_n(out, form.Exponent - used, '0');
    return used;
}

bool IsSpecial(const DecimalForm &form, std::string &text)
{
    // The sign of an infinity is not written, so a negative one also gives "INF".
    if (form.Exponent == DecimalForm::kInfinity) {
        text = "INF";
        return true;
    }
    if (form.Exponent == DecimalForm::kNaN) {
        text = "NAN";
        return true;
    }
    return false;
}

} // namespace

std::string FormatFixed(Extended value, int precision, int digits, const NumberFormat &format)
{
    const char separator = format.decimalSeparator;
    const int clampedPrecision = std::clamp(precision, 2, DecimalForm::kMaxDigits);
    const DecimalForm form = decimal_form_detail::BuildDecimalForm(value, clampedPrecision, digits);
    std::string text;
    if (IsSpecial(form, text))
        return text;

    char buffer[kBufferSize];
    char *out = buffer;
    if (form.Negative)
        *out++ = '-';
    // More integer digits than the clamped precision switch the text to scientific form.
    if (form.Exponent > clampedPrecision) {
        out = WriteScientific(form, separator, out);
        return std::string(buffer, out);
    }

    const int decimals =
        digits >= 0 && digits < DecimalForm::kMaxDigits ? digits : DecimalForm::kMaxDigits;
    int next = WriteIntegerPart(form, out);
    if (decimals > 0) {
        *out++ = separator;
        char *const end = out + decimals;
        // Leading zeros after the separator are capped at the decimal count: 0.001234 with P 6 and
        // D 5 has Exponent -2 and digits "123", and gives "0.00123".
        if (form.Exponent < 0)
            out = std::fill_n(out, std::min<int>(-form.Exponent, decimals), '0');
        while (out < end && next < form.DigitCount)
            *out++ = form.Digits[next++];
        // Pads the remaining places, so 2.5 with D 2 gives "2.50".
        std::fill(out, end, '0');
        out = end;
    }
    return std::string(buffer, out);
}

std::string FormatGeneral(Extended value, const NumberFormat &format)
{
    const char separator = format.decimalSeparator;
    const DecimalForm form = decimal_form_detail::BuildDecimalForm(value, 15, 9999);
    std::string text;
    if (IsSpecial(form, text))
        return text;

    char buffer[kBufferSize];
    char *out = buffer;
    if (form.Negative)
        *out++ = '-';
    // Exponent -3 still reads as 0.000ddd; 0.00001 has Exponent -4 and gives "1E-5".
    if (form.Exponent > 15 || form.Exponent < -3) {
        out = WriteScientific(form, separator, out);
    } else if (form.Exponent <= 0) {
        *out++ = '0';
        // Zero has no digits and stays "0", with no separator.
        if (form.DigitCount > 0) {
            *out++ = separator;
            out = std::fill_n(out, -form.Exponent, '0');
            out = std::copy(form.Digits.begin(), form.Digits.begin() + form.DigitCount, out);
        }
    } else {
        const int next = WriteIntegerPart(form, out);
        if (next < form.DigitCount) {
            *out++ = separator;
            out = std::copy(form.Digits.begin() + next, form.Digits.begin() + form.DigitCount, out);
        }
    }
    return std::string(buffer, out);
}

} // namespace convtaux
