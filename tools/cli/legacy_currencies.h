#pragma once
// The currencies convtaux-cli knows: the window's eleven (same order, same
// stored rates), then the ten that joined the euro later, and the euro.
//   FindCurrency("dem") == 2, FindCurrency("BGN") == 20, FindCurrency("EUR") == kEuro
//   Currency(11).OfficialRate == "340.750" (GRD), Currency(11).LegalDecimals == 2
#include <optional>
#include <span>
#include <string_view>

#include "converter/numbers/real48.h"

namespace convtaux::cli {

// A row of the table below (0..20), or kEuro.
using CurrencyCode = int;
inline constexpr CurrencyCode kEuro = -1;

struct LegacyCurrency {
    std::string_view Code;          // ISO 4217
    std::string_view Name;          // as in the lists
    std::string_view OfficialRate;  // units per euro, six significant figures, "." separator
    Real48 StoredRate;              // the Real48 nearest to it, as the window stores a rate
    int LegalDecimals;              // decimals of an amount rounded by the legal rules
};

// Rows 0..10 are the window's currencies, rows 11..20 the later ones.
std::span<const LegacyCurrency> LegacyCurrencies();

// The euro's decimals under the legal rules.
inline constexpr int kEuroLegalDecimals = 2;

// Row `code`, which must not be kEuro.
const LegacyCurrency &Currency(CurrencyCode code);

// Case-insensitive; nothing for an unknown code.
std::optional<CurrencyCode> FindCurrency(std::string_view code);

// "FRF" ... "BGN", "EUR".
std::string_view CurrencyCodeText(CurrencyCode code);

} // namespace convtaux::cli
