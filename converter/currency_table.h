#pragma once
// The eleven currencies the euro replaced, with their fixed rates.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "converter/numbers/real48.h"

namespace convtaux {

// The currencies the euro replaced in 1999 and 2001.
inline constexpr std::size_t kCurrencyCount = 11;

// One row of the table: units of the currency per euro, and its name.
struct TDevise {
    Real48 Taux;
    std::string Nom;
};

// Rows 0..10 in the order of the window's lists.  Written only by
// FillCurrencyTable; empty (zero rates, empty names) until it runs.
extern std::array<TDevise, kCurrencyCount> TabDevises;

// Writes every row of TabDevises from BuiltInCurrencies().
void FillCurrencyTable();

// A built-in currency: ISO code, name, the official rate as decimal text,
// and that rate as stored (the Real48 nearest to it).
//   row 0: "FRF", "Francs FRANCAIS", "6.55957", 83 3A 58 FF E7 51
struct BuiltInCurrency {
    std::string_view Code;
    std::string_view Name;
    std::string_view OfficialRate;  // "." as decimal separator
    Real48 Rate;
};

const std::array<BuiltInCurrency, kCurrencyCount> &BuiltInCurrencies();

} // namespace convtaux
