#pragma once
// The one table of the currencies the euro replaced: the window's eleven (in
// the order of its lists), then the ten that joined the euro later.  Every
// other list of currencies is a view of it: the window's rows are those with
// InWindow, the command line takes them all, and the euro is kEuro.
//   FindCurrency("dem") == 2, FindCurrency("BGN") == 20, FindCurrency("EUR") == kEuro
//   Currency(11).OfficialRate == "340.750" (GRD), Currency(11).LegalDecimals == 2
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "converter/numbers/real48.h"

namespace convtaux {

struct LegacyCurrency {
    std::string_view Code;          // ISO 4217
    std::string_view Name;          // as in the lists
    std::string_view OfficialRate;  // units per euro, six significant figures, "." separator
    Real48 StoredRate;              // the Real48 nearest to it, as the window stores a rate
    int LegalDecimals;              // decimals of an amount rounded by the legal rules
    bool InWindow;                  // listed by the window (fixed in 1999 and 2001)
};

// Legal decimals: none for the Belgian and Luxembourg francs, the peseta and
// the lira, two for every other currency (the escudo too).  The later rates
// were fixed when each country joined: GRD 2001, SIT 2007, CYP and MTL 2008,
// SKK 2009, EEK 2011, LVL 2014, LTL 2015, HRK 2023, BGN (as the mark) 2026.
inline constexpr auto kLegacyCurrencies = std::to_array<LegacyCurrency>({
    {"FRF", "Francs FRANCAIS", "6.55957", {{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}}, 2, true},
    {"BEF", "Francs BELGE", "40.3399", {{0x86, 0xE0, 0xBE, 0x0E, 0x5C, 0x21}}, 0, true},
    {"DEM", "Mark ALLEMAND", "1.95583", {{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}}, 2, true},
    {"ESP", "Peseta ESPAGNOL", "166.386", {{0x88, 0x60, 0xE5, 0xD0, 0x62, 0x26}}, 0, true},
    {"IEP", "Livre IRLANDE", "0.787564", {{0x80, 0x82, 0x57, 0xCB, 0x9D, 0x49}}, 2, true},
    {"ITL", "Lire ITALIE", "1936.27", {{0x8B, 0x0A, 0xD7, 0xA3, 0x08, 0x72}}, 0, true},
    {"LUF", "Francs LUXEMBOURG", "40.3399", {{0x86, 0xE0, 0xBE, 0x0E, 0x5C, 0x21}}, 0, true},
    {"NLG", "Florin HOLLAND", "2.20371", {{0x82, 0xF8, 0xAA, 0x95, 0x09, 0x0D}}, 2, true},
    {"ATS", "Schill.AUTRICHE", "13.7603", {{0x84, 0x32, 0x55, 0x30, 0x2A, 0x5C}}, 2, true},
    {"PTE", "Escudo PORTUGAL", "200.482", {{0x88, 0x1D, 0x5A, 0x64, 0x7B, 0x48}}, 2, true},
    {"FIM", "Mark FINLANDAIS", "5.94573", {{0x83, 0x9B, 0x8F, 0x6B, 0x43, 0x3E}}, 2, true},
    {"GRD", "Drachme GRECQUE", "340.750", {{0x89, 0x00, 0x00, 0x00, 0x60, 0x2A}}, 2, false},
    {"SIT", "Tolar SLOVENE", "239.640", {{0x88, 0x3D, 0x0A, 0xD7, 0xA3, 0x6F}}, 2, false},
    {"CYP", "Livre CHYPRIOTE", "0.585274", {{0x80, 0x33, 0x51, 0x84, 0xD4, 0x15}}, 2, false},
    {"MTL", "Lire MALTAISE", "0.429300", {{0x7F, 0x58, 0xA8, 0x35, 0xCD, 0x5B}}, 2, false},
    {"SKK", "Couronne SLOVAQUE", "30.1260", {{0x85, 0xBA, 0x49, 0x0C, 0x02, 0x71}}, 2, false},
    {"EEK", "Couronne ESTONIENNE", "15.6466", {{0x84, 0xD9, 0x3D, 0x79, 0x58, 0x7A}}, 2, false},
    {"LVL", "Lats LETTON", "0.702804", {{0x80, 0x7F, 0x83, 0xF6, 0xEA, 0x33}}, 2, false},
    {"LTL", "Litas LITUANIEN", "3.45280", {{0x82, 0xE8, 0xD9, 0xAC, 0xFA, 0x5C}}, 2, false},
    {"HRK", "Kuna CROATE", "7.53450", {{0x83, 0x77, 0xBE, 0x9F, 0x1A, 0x71}}, 2, false},
    {"BGN", "Lev BULGARE", "1.95583", {{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}}, 2, false},
});

// How many rows the window lists.
inline constexpr std::size_t kWindowCurrencyCount =
    std::size_t(std::ranges::count(kLegacyCurrencies, true, &LegacyCurrency::InWindow));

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
