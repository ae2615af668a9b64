#pragma once
// Conversions by the rules of the euro regulation, in exact decimal
// arithmetic: the official six-figure rate as it stands, national -> euro
// divides by it, euro -> national multiplies, national -> national goes
// through an unrounded euro amount (or one rounded to `triangulation`
// decimals), and only the final amount is rounded, halfway cases away from
// zero, to the target's legal decimals or to `decimals` when given.
//   ConvertLegally("1000000", FRF, kEuro, {}, {}) == "152449.02"
//   ConvertLegally("100", DEM, FRF, {}, {})       == "335.39"
//   ConvertLegally("100", DEM, FRF, {.triangulation = 3}, {}) == "335.38"
//   ConvertLegally("150", kEuro, ITL, {}, {})     == "290441"   (290440.5 away from zero)
#include <optional>
#include <string>
#include <string_view>

#include "converter/legal/currencies.h"
#include "converter/numbers/format_settings.h"

namespace convtaux {

struct LegalRules {
    std::optional<int> decimals;       // instead of the target's legal decimals
    std::optional<int> triangulation;  // decimals of the euro amount between two national currencies
};

// Reads the amount with ReadExactAmount (ConversionError, AmountTooLongError)
// and converts it; the amount and the result are written with the decimal
// separator of `format`.
std::string ConvertLegally(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                           const LegalRules &rules, const NumberFormat &format);

} // namespace convtaux
