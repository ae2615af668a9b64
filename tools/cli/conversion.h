#pragma once
// One conversion as the command line asks for it: the window's digits by
// default, the legal rules with --legal.
#include <string>
#include <string_view>

#include "tools/cli/legacy_currencies.h"
#include "tools/cli/legal_conversion.h"

namespace convtaux::cli {

// How amounts are converted and shown.
struct ConversionRules {
    bool legal = false;
    int windowDecimals = 2;  // default mode: the window's decimals count, 0..12
    LegalRules legalRules;   // legal mode
};

// Reads the amount with ParseFloat and converts it through the euro with the
// stored 6-byte rates by the window's own rule (Convert of
// converter/conversion_rules.h): with r(X) the stored rate of X, X -> EUR is
// amount / r(X), EUR -> Y is amount * r(Y), X -> Y is (amount / r(X)) * r(Y)
// with no rounding between; EUR -> EUR is the amount.  The result is shown as
// the window's fields show it (AmountText).  Throws
// ConversionError for an amount that does not read, ArithmeticError when the
// arithmetic fails.
//   ConvertAmount("100000", FRF, kEuro, 2)  == "15244.90"
//   ConvertAmount("1", FRF, DEM, 3)         == "0.298"
std::string ConvertAmount(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                          int decimals);

// ConvertAmount or ConvertLegally, as `rules` say; every failure in French:
// ConversionFailure for an amount that does not read or arithmetic that
// fails, AmountTooLongError beyond the legal rules' limits.
//   Convert({}, "1 000,50", FRF, kEuro) throws "montant invalide : « 1 000,50 »"
std::string Convert(const ConversionRules &rules, std::string_view amountText, CurrencyCode from,
                    CurrencyCode to);

// The table, one line per currency: code, name, official rate (with
// DecimalSeparator()) and the decimals of the legal rounding.
//   "FRF  Francs FRANCAIS      6.55957    2\n" ...
std::string CurrencyTableText();

} // namespace convtaux::cli
