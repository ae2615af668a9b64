// The currency table against what is published: the window's eleven rows as
// the converter describes them (order, names, rates and stored bytes), and
// the rates the Council fixed for the members that joined later.
#include <string>

#include <gtest/gtest.h>

#include "converter/legal/currencies.h"
#include "converter/numbers/nearest_real48.h"
#include "converter/numbers/number_parse.h"
#include "converter/numbers/real48.h"
#include "tests/converter/scoped_separators.h"

namespace convtaux {
namespace {

// The Real48 ExtendedToReal makes of ParseFloat's reading: the window's own
// way from a text to a stored rate, which shares no code with the table's.
Real48 ReadAsTheWindowDoes(std::string_view text)
{
    Real48 read;
    ExtendedToReal(ParseFloat(text, test::kPointFormat), read);
    return read;
}

TEST(LegacyCurrencies, TheWindowsElevenRowsAsDescribed)
{
    const struct {
        const char *code, *name, *rate;
        Real48 stored;
    } golden[] = {
        {"FRF", "Francs FRANCAIS", "6.55957", {{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}}},
        {"BEF", "Francs BELGE", "40.3399", {{0x86, 0xE0, 0xBE, 0x0E, 0x5C, 0x21}}},
        {"DEM", "Mark ALLEMAND", "1.95583", {{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}}},
        {"ESP", "Peseta ESPAGNOL", "166.386", {{0x88, 0x60, 0xE5, 0xD0, 0x62, 0x26}}},
        {"IEP", "Livre IRLANDE", "0.787564", {{0x80, 0x82, 0x57, 0xCB, 0x9D, 0x49}}},
        {"ITL", "Lire ITALIE", "1936.27", {{0x8B, 0x0A, 0xD7, 0xA3, 0x08, 0x72}}},
        {"LUF", "Francs LUXEMBOURG", "40.3399", {{0x86, 0xE0, 0xBE, 0x0E, 0x5C, 0x21}}},
        {"NLG", "Florin HOLLAND", "2.20371", {{0x82, 0xF8, 0xAA, 0x95, 0x09, 0x0D}}},
        {"ATS", "Schill.AUTRICHE", "13.7603", {{0x84, 0x32, 0x55, 0x30, 0x2A, 0x5C}}},
        {"PTE", "Escudo PORTUGAL", "200.482", {{0x88, 0x1D, 0x5A, 0x64, 0x7B, 0x48}}},
        {"FIM", "Mark FINLANDAIS", "5.94573", {{0x83, 0x9B, 0x8F, 0x6B, 0x43, 0x3E}}},
    };
    ASSERT_EQ(kWindowCurrencyCount, std::size(golden));
    for (std::size_t i = 0; i < std::size(golden); ++i) {
        const LegacyCurrency &row = LegacyCurrencies()[i];
        SCOPED_TRACE(golden[i].code);
        EXPECT_EQ(row.Code, golden[i].code);
        EXPECT_EQ(row.Name, golden[i].name);
        EXPECT_EQ(row.OfficialRate, golden[i].rate);
        EXPECT_EQ(row.StoredRate, golden[i].stored);
        EXPECT_TRUE(row.InWindow);
    }
}

// The later members, at the rates of the Council regulations that let each
// one in, after the window's rows; the codes are known in either case.
TEST(LegacyCurrencies, TheLaterMembersAtTheirPublishedRates)
{
    const struct {
        const char *code, *rate;
    } published[] = {
        {"GRD", "340.750"}, {"SIT", "239.640"}, {"CYP", "0.585274"}, {"MTL", "0.429300"},
        {"SKK", "30.1260"}, {"EEK", "15.6466"}, {"LVL", "0.702804"}, {"LTL", "3.45280"},
        {"HRK", "7.53450"}, {"BGN", "1.95583"},
    };
    for (const auto &member : published) {
        SCOPED_TRACE(member.code);
        const auto code = FindCurrency(member.code);
        ASSERT_TRUE(code.has_value());
        EXPECT_GE(std::size_t(*code), kWindowCurrencyCount);
        EXPECT_FALSE(Currency(*code).InWindow);
        EXPECT_EQ(Currency(*code).OfficialRate, member.rate);
        std::string lower(member.code);
        for (char &c : lower)
            c = char(c - 'A' + 'a');
        EXPECT_EQ(FindCurrency(lower), code);
    }
}

// Every stored rate is what the window makes of the official text, and the
// regulation rounds to the unit of the currency: whole units for the Belgian
// and Luxembourg francs, the peseta and the lira, cents for every other.
TEST(LegacyCurrencies, EveryRowFollowsTheRules)
{
    for (const LegacyCurrency &row : LegacyCurrencies()) {
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(row.StoredRate, ReadAsTheWindowDoes(row.OfficialRate));
        const bool wholeUnits =
            row.Code == "BEF" || row.Code == "LUF" || row.Code == "ESP" || row.Code == "ITL";
        EXPECT_EQ(row.LegalDecimals, wholeUnits ? 0 : 2);
        EXPECT_EQ(FindCurrency(row.Code), CurrencyCode(&row - LegacyCurrencies().data()));
        EXPECT_EQ(CurrencyCodeText(*FindCurrency(row.Code)), row.Code);
    }
}

TEST(LegacyCurrencies, TheEuroIsKEuroAndNothingElseIsFound)
{
    EXPECT_EQ(FindCurrency("eur"), kEuro);
    EXPECT_EQ(FindCurrency("EUR"), kEuro);
    EXPECT_EQ(CurrencyCodeText(kEuro), "EUR");
    EXPECT_EQ(kEuroLegalDecimals, 2);
    for (const char *unknown : {"XEU", "", "EU", "EURO", "FRF ", "F\x01F"})
        EXPECT_EQ(FindCurrency(unknown), std::nullopt) << unknown;
}

// A rate text as the compiler turns it into bytes: the nearest Real48,
// halfway away from zero as ExtendedToReal rounds, a carry into the exponent.
TEST(NearestReal48, RoundsAsExtendedToRealDoes)
{
    const struct {
        const char *text;
        Real48 nearest;
    } cases[] = {
        {"6.55957", NearestReal48("6.55957")},
        {"1", NearestReal48("1")},
        {"0.5", NearestReal48("0.5")},
        // 2^40 + 1 lies halfway between 2^40 and 2^40 + 2: away from zero.
        {"1099511627777", NearestReal48("1099511627777")},
        {"1099511627779", NearestReal48("1099511627779")},
        // Rounds up to 2: the exponent grows.
        {"1.9999999999999", NearestReal48("1.9999999999999")},
        {"0.000000001", NearestReal48("0.000000001")},
        {"123456789012345678", NearestReal48("123456789012345678")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.nearest, ReadAsTheWindowDoes(c.text)) << c.text;
    EXPECT_EQ(NearestReal48("1"), (Real48{{0x81, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(NearestReal48("1099511627777"), (Real48{{0xA9, 0x01, 0, 0, 0, 0}}));
    EXPECT_EQ(NearestReal48("1.9999999999999"), (Real48{{0x82, 0, 0, 0, 0, 0}}));
}

} // namespace
} // namespace convtaux
