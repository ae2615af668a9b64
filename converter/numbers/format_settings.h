#pragma once
// The decimal and thousands separators, read from the user's locale.

namespace convtaux {

// The separators of amounts, passed as a value to what reads or shows them.
struct NumberFormat {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
};

// Reads both separators from the user's locale (LC_ALL, LC_NUMERIC, LANG, as
// the C library resolves them).  A separator that is not exactly one byte
// falls back to "." (decimal) or "," (thousands).  May be run again.
void LoadFormatSettings();

char DecimalSeparator();
char ThousandSeparator();

// Whether `c` is the decimal separator of `format`: the one test of the key
// filters and of the settings file's rate texts.
constexpr bool IsDecimalSeparator(char c, const NumberFormat &format)
{
    return c == format.decimalSeparator;
}

// The separators last read or set, as a value.
NumberFormat UserNumberFormat();

// Sets both separators directly (tests, and callers that know better).
void SetFormatSeparators(char decimalSeparator, char thousandSeparator);

} // namespace convtaux
