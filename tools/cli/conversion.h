#pragma once
// One conversion as the command line asks for it: the window's digits by
// default, the legal rules with --legal.
#include <string>
#include <string_view>

#include "converter/legal/currencies.h"
#include "converter/legal/legal_conversion.h"
#include "converter/numbers/format_settings.h"

namespace convtaux::cli {

// How amounts are converted and shown.
struct ConversionRules {
    bool legal = false;
    int windowDecimals = 2;  // default mode: the window's decimals count, 0..12
    LegalRules legalRules;   // legal mode
    NumberFormat format;     // the separator of amounts read and shown
};

// ConvertAtStoredRates or ConvertLegally, as `rules` say; every failure a
// ConversionFailure in French: an amount that does not read, arithmetic that
// fails, an amount beyond the legal rules' limits.
//   ConvertAsAsked({}, "1 000,50", FRF, kEuro) throws AmountRefusal("1 000,50")
std::string ConvertAsAsked(const ConversionRules &rules, std::string_view amountText,
                           CurrencyCode from, CurrencyCode to);

// The table, one line per currency: code, name, official rate (with the
// separator of `format`) and the decimals of the legal rounding.
//   "FRF  Francs FRANCAIS      6.55957    2\n" ...
std::string CurrencyTableText(const NumberFormat &format);

} // namespace convtaux::cli
