#pragma once
// The decimal and thousands separators, read from the user's locale.

namespace convtaux {

// Reads both separators from the user's locale (LC_ALL, LC_NUMERIC, LANG, as
// the C library resolves them).  A separator that is not exactly one byte
// falls back to "." (decimal) or "," (thousands).  May be run again.
void LoadFormatSettings();

char DecimalSeparator();
char ThousandSeparator();

// Sets both separators directly (tests, and callers that know better).
void SetFormatSeparators(char decimalSeparator, char thousandSeparator);

} // namespace convtaux
