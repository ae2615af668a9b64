#pragma once
// The decimal and thousands separators, as a value, and their reading from
// the user's locale.

namespace convtaux {

// The separators of amounts, passed as a value to what reads or shows them.
struct NumberFormat {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
};

// Reads both separators from the user's locale (LC_ALL, LC_NUMERIC, LANG, as
// the C library resolves them) without touching the process locale.  A
// separator that is not exactly one byte falls back to "." (decimal) or ","
// (thousands); a locale that cannot be opened gives NumberFormat{}.  Reads
// the environment anew on each call and keeps nothing.
NumberFormat ReadLocaleNumberFormat();

// Whether `c` is the decimal separator of `format`: the one test of the key
// filters and of the settings file's rate texts.
constexpr bool IsDecimalSeparator(char c, const NumberFormat &format)
{
    return c == format.decimalSeparator;
}

} // namespace convtaux
