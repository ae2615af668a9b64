#pragma once
// The window's currencies: the rows of the currency table (legal/currencies.h)
// that the window lists, with their fixed rates.
#include <array>
#include <cstddef>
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

// The window's rows of the currency table (InWindow), in the table's order:
// ISO code, name, the official rate as decimal text ("." separator), and that
// rate as stored (the Real48 nearest to it).
//   row 0: "FRF", "Francs FRANCAIS", "6.55957", 83 3A 58 FF E7 51
const std::array<LegacyCurrency, kCurrencyCount> &BuiltInCurrencies();

} // namespace convtaux
