#pragma once
// The one table of the currencies the euro replaced: the window's (in the
// order of its lists), then those that joined the euro later.  Every other
// list of currencies is a view of it: the window's rows are those with
// InWindow, the command line takes them all, and the euro is kEuro, in
// every layer.
//   FindCurrency("dem") == 2, FindCurrency("BGN") == 20, FindCurrency("EUR") == kEuro
//   Currency(11).OfficialRate == "340.750" (GRD), Currency(11).LegalDecimals == 2
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "converter/numbers/nearest_real48.h"
#include "converter/numbers/real48.h"

namespace convtaux {

struct LegacyCurrency {
    std::string_view Code;          // ISO 4217
    std::string_view Name;          // as in the lists
    std::string_view OfficialRate;  // units per euro as published: six significant figures, "."
    int LegalDecimals;              // decimals of an amount rounded by the legal rules
    bool InWindow;                  // listed by the window (fixed in 1999 and 2001)
    Real48 StoredRate;              // the Real48 nearest to OfficialRate, as the window stores a rate
};

namespace currency_rows {

inline constexpr bool kWindow = true;   // fixed in 1999 and 2001: listed by the window
inline constexpr bool kLater = false;   // joined later: the command line only

consteval LegacyCurrency Row(std::string_view code, std::string_view name,
                             std::string_view officialRate, int legalDecimals, bool inWindow)
{
    return {code, name, officialRate, legalDecimals, inWindow, NearestReal48(officialRate)};
}

} // namespace currency_rows

// Every row, and nothing else, says what the programs know of a currency: a
// new member of the euro is one more row here (the stored rate, the help and
// listings of convtaux-cli and the manual pages follow).  The window's rows
// come first.  Legal decimals: none for the Belgian and Luxembourg francs,
// the peseta and the lira, two for every other currency (the escudo too).
// A later rate was fixed when its country joined, in the year beside it.
inline constexpr auto kLegacyCurrencies = [] {
    using currency_rows::kLater;
    using currency_rows::kWindow;
    using currency_rows::Row;
    return std::to_array<LegacyCurrency>({
        Row("FRF", "Francs FRANCAIS", "6.55957", 2, kWindow),
        Row("BEF", "Francs BELGE", "40.3399", 0, kWindow),
        Row("DEM", "Mark ALLEMAND", "1.95583", 2, kWindow),
        Row("ESP", "Peseta ESPAGNOL", "166.386", 0, kWindow),
        Row("IEP", "Livre IRLANDE", "0.787564", 2, kWindow),
        Row("ITL", "Lire ITALIE", "1936.27", 0, kWindow),
        Row("LUF", "Francs LUXEMBOURG", "40.3399", 0, kWindow),
        Row("NLG", "Florin HOLLAND", "2.20371", 2, kWindow),
        Row("ATS", "Schill.AUTRICHE", "13.7603", 2, kWindow),
        Row("PTE", "Escudo PORTUGAL", "200.482", 2, kWindow),
        Row("FIM", "Mark FINLANDAIS", "5.94573", 2, kWindow),
        Row("GRD", "Drachme GRECQUE", "340.750", 2, kLater),  // 2001
        Row("SIT", "Tolar SLOVENE", "239.640", 2, kLater),  // 2007
        Row("CYP", "Livre CHYPRIOTE", "0.585274", 2, kLater),  // 2008
        Row("MTL", "Lire MALTAISE", "0.429300", 2, kLater),  // 2008
        Row("SKK", "Couronne SLOVAQUE", "30.1260", 2, kLater),  // 2009
        Row("EEK", "Couronne ESTONIENNE", "15.6466", 2, kLater),  // 2011
        Row("LVL", "Lats LETTON", "0.702804", 2, kLater),  // 2014
        Row("LTL", "Litas LITUANIEN", "3.45280", 2, kLater),  // 2015
        Row("HRK", "Kuna CROATE", "7.53450", 2, kLater),  // 2023
        Row("BGN", "Lev BULGARE", "1.95583", 2, kLater),  // 2026 (the mark's rate)
    });
}();

// How many rows the window lists: the first ones.
inline constexpr std::size_t kWindowCurrencyCount =
    std::size_t(std::ranges::count(kLegacyCurrencies, true, &LegacyCurrency::InWindow));
static_assert(std::ranges::all_of(std::span(kLegacyCurrencies).first(kWindowCurrencyCount),
                                  &LegacyCurrency::InWindow),
              "the window's rows come first");

// A row of kLegacyCurrencies, or kEuro.
using CurrencyCode = int;
inline constexpr CurrencyCode kEuro = -1;

inline std::span<const LegacyCurrency> LegacyCurrencies()
{
    return kLegacyCurrencies;
}

// The euro's decimals under the legal rules.
inline constexpr int kEuroLegalDecimals = 2;

// Row `code`, which must not be kEuro.
const LegacyCurrency &Currency(CurrencyCode code);

// Case-insensitive; nothing for an unknown code.
std::optional<CurrencyCode> FindCurrency(std::string_view code);

// "FRF" ... "BGN", "EUR".
std::string_view CurrencyCodeText(CurrencyCode code);

} // namespace convtaux
