#pragma once
// The window's currencies: a view of the rows of the currency table
// (legal/currencies.h) that the window lists, and the window's copy of them.
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "converter/legal/currencies.h"
#include "converter/numbers/real48.h"

namespace convtaux {

// The currencies the euro replaced in 1999 and 2001, as the window lists them.
inline constexpr std::size_t kCurrencyCount = kWindowCurrencyCount;

// One row of the table: units of the currency per euro, and its name.
struct TDevise {
    Real48 Taux;
    std::string Nom;
};

// Rows in the order of the window's lists.  Written only by FillCurrencyTable;
// empty (zero rates, empty names) until it runs.
extern std::array<TDevise, kCurrencyCount> TabDevises;

// Writes every row of TabDevises from BuiltInCurrencies().
void FillCurrencyTable();

// The window's rows of the currency table (InWindow), in the table's order.
//   BuiltInCurrencies()[0]: "FRF", "Francs FRANCAIS", "6.55957", stored 83 3A 58 FF E7 51
inline constexpr std::span<const LegacyCurrency, kCurrencyCount> BuiltInCurrencies()
{
    return std::span(kLegacyCurrencies).first<kCurrencyCount>();
}

} // namespace convtaux
