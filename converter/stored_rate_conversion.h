#pragma once
// The window's arithmetic on any currency of the table: an amount read with
// ParseFloat goes through the euro with the stored 6-byte rates by the
// window's own rule (ConvertThroughEuro of conversion_rules.h): with r(X) the
// stored rate of X, X -> EUR is amount / r(X), EUR -> Y is amount * r(Y),
// X -> Y is (amount / r(X)) * r(Y) with no rounding between; EUR -> EUR is
// the amount.  The result is shown as the window's fields show it
// (AmountText), both with the separator of `format`.  Throws ConversionError for an amount that does not read,
// ArithmeticError when the arithmetic fails.
//   ConvertAtStoredRates("100000", FRF, kEuro, 2, {})  == "15244.90"
//   ConvertAtStoredRates("1", FRF, DEM, 3, {})         == "0.298"
#include <string>
#include <string_view>

#include "converter/legal/currencies.h"
#include "converter/numbers/format_settings.h"

namespace convtaux {

std::string ConvertAtStoredRates(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                                 int decimals, const NumberFormat &format);

} // namespace convtaux
