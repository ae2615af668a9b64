#pragma once
// Conversions between the euro and the built-in currencies, with the
// converter's arithmetic and texts.  The currency table must be filled
// (FillCurrencyTable) before any call.
#include <string>
#include <string_view>

#include "tools/cli/currency_codes.h"

namespace convtaux::cli {

// Reads the amount with ParseFloat and converts it through the euro: with r(X)
// the stored rate of X, X -> EUR is amount / r(X), EUR -> Y is r(Y) * amount,
// X -> Y is (amount / r(X)) * r(Y) with no rounding between; EUR -> EUR is the
// amount.  The result is FormatFixed(result, decimals + 4, decimals).
// Throws ConversionError for an amount that does not read, ArithmeticError
// when the arithmetic fails.
//   ConvertAmount("100000", FRF, kEuro, 2)  == "15244.90"
//   ConvertAmount("1", FRF, DEM, 3)         == "0.298"
std::string ConvertAmount(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                          int decimals);

// The table, one line per currency: code, name, rate as FormatFixed(rate, 7, 5).
//   "FRF  Francs FRANCAIS    6.55957\n" ...
std::string CurrencyTableText();

} // namespace convtaux::cli
