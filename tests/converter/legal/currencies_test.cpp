#include <string>

#include <gtest/gtest.h>

#include "converter/legal/currencies.h"
#include "converter/numbers/number_parse.h"
#include "converter/numbers/real48.h"
#include "tests/converter/legal/nearest_real48.h"
#include "tests/converter/scoped_separators.h"

namespace convtaux {
namespace {

using test::kPointFormat;

TEST(LegacyCurrencies, TheWindowsElevenThenTheTenLaterOnes)
{
    struct Row {
        const char *code, *name, *rate;
        int legalDecimals;
    };
    const Row expected[] = {
        {"FRF", "Francs FRANCAIS", "6.55957", 2},      {"BEF", "Francs BELGE", "40.3399", 0},
        {"DEM", "Mark ALLEMAND", "1.95583", 2},        {"ESP", "Peseta ESPAGNOL", "166.386", 0},
        {"IEP", "Livre IRLANDE", "0.787564", 2},       {"ITL", "Lire ITALIE", "1936.27", 0},
        {"LUF", "Francs LUXEMBOURG", "40.3399", 0},    {"NLG", "Florin HOLLAND", "2.20371", 2},
        {"ATS", "Schill.AUTRICHE", "13.7603", 2},      {"PTE", "Escudo PORTUGAL", "200.482", 2},
        {"FIM", "Mark FINLANDAIS", "5.94573", 2},      {"GRD", "Drachme GRECQUE", "340.750", 2},
        {"SIT", "Tolar SLOVENE", "239.640", 2},        {"CYP", "Livre CHYPRIOTE", "0.585274", 2},
        {"MTL", "Lire MALTAISE", "0.429300", 2},       {"SKK", "Couronne SLOVAQUE", "30.1260", 2},
        {"EEK", "Couronne ESTONIENNE", "15.6466", 2},  {"LVL", "Lats LETTON", "0.702804", 2},
        {"LTL", "Litas LITUANIEN", "3.45280", 2},      {"HRK", "Kuna CROATE", "7.53450", 2},
        {"BGN", "Lev BULGARE", "1.95583", 2},
    };
    const auto table = LegacyCurrencies();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].Code, expected[i].code);
        EXPECT_EQ(table[i].Name, expected[i].name);
        EXPECT_EQ(table[i].OfficialRate, expected[i].rate);
        EXPECT_EQ(table[i].LegalDecimals, expected[i].legalDecimals) << expected[i].code;
        EXPECT_EQ(FindCurrency(expected[i].code), CurrencyCode(i));
    }
    EXPECT_EQ(FindCurrency("eur"), kEuro);
    EXPECT_EQ(FindCurrency("bgn"), 20);
    EXPECT_EQ(FindCurrency("XEU"), std::nullopt);
    EXPECT_EQ(CurrencyCodeText(kEuro), "EUR");
}

// The stored rates are the six-byte reals nearest to the official texts,
// worked out here with integers only; the window's own reading (ParseFloat,
// then ExtendedToReal) gives the same bytes.
TEST(LegacyCurrencies, StoredRatesAreTheRealsNearestToTheOfficialRates)
{
    for (const LegacyCurrency &currency : LegacyCurrencies()) {
        SCOPED_TRACE(currency.Code);
        EXPECT_EQ(currency.StoredRate, test::NearestReal48(currency.OfficialRate));
        Real48 read;
        ExtendedToReal(ParseFloat(currency.OfficialRate, kPointFormat), read);
        EXPECT_EQ(read, currency.StoredRate);
    }
}

// The window lists the first eleven, those fixed in 1999 and 2001.
TEST(LegacyCurrencies, TheWindowListsTheElevenOfTheFirstYears)
{
    EXPECT_EQ(kWindowCurrencyCount, 11u);
    for (std::size_t i = 0; i < kLegacyCurrencies.size(); ++i)
        EXPECT_EQ(kLegacyCurrencies[i].InWindow, i < 11) << kLegacyCurrencies[i].Code;
}

} // namespace
} // namespace convtaux
