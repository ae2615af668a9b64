/*
 * Checks ConvertLegally, which converts amount text from one currency code to another and returns
 * the result as text, against figures computed by hand. Each case may set a count of triangulation
 * places and a count of result places. When these are left empty, the figures show two result
 * places for most codes and none for ITL, rounded half away from zero. The last two tests cover
 * the format's separator and the refusals: more than 30 significant digits, too many integer
 * digits, and any text the number reader refuses.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "converter/numbers/number_errors.h"
#include "converter/legal/exact_decimal.h"
#include "converter/legal/legal_conversion.h"

namespace convtaux {
namespace {

// The point format used by every case except the separator test, which pairs ',' with ' '.
constexpr NumberFormat kPoint{'.', ','};

// Dereferences FindCurrency's result without a check, so every code named in a case must be one
// FindCurrency knows.
CurrencyCode Code(const char *text)
{
    return *FindCurrency(text);
}

// One row of the table; the two optional counts stay empty to select the defaults.
struct LegalCase {
    const char *amount;
    const char *from;
    const char *to;
    std::optional<int> triangulation;
    std::optional<int> decimals;
    const char *expected;
};

// Lets gtest name a failing row as a readable command line, writing each optional count only when
// it is set.
void PrintTo(const LegalCase &c, std::ostream *os)
{
    *os << c.amount << ' ' << c.from << " -> " << c.to;
    if (c.triangulation)
        *os << " triangulation " << *c.triangulation;
    if (c.decimals)
        *os << " -n " << *c.decimals;
}

class LegalConversion : public ::testing::TestWithParam<LegalCase> {};

TEST_P(LegalConversion, GivesTheRegulationFigure)
{
    const LegalCase &c = GetParam();
    // The options go in as {decimals, triangulation}, the reverse of the order of the struct's
    // fields.
    EXPECT_EQ(ConvertLegally(c.amount, Code(c.from), Code(c.to), {c.decimals, c.triangulation}, kPoint),
              c.expected);
}

// Figures worked out apart from this program (office suites' EUROCONVERT, the
// regulation's examples, exact hand division); the comments give the exact
// unrounded value where it matters.
INSTANTIATE_TEST_SUITE_P(
    Figures, LegalConversion,
    ::testing::Values(
        LegalCase{"1000000", "FRF", "EUR", {}, {}, "152449.02"},         // 152449.0172...
        LegalCase{"500", "EUR", "FRF", {}, {}, "3279.79"},               // 3279.785 exactly
        LegalCase{"100", "DEM", "FRF", {}, {}, "335.39"},                // 335.3854...
        LegalCase{"100", "DEM", "FRF", 3, {}, "335.38"},                 // 51.129 * 6.55957
        LegalCase{"1", "DEM", "ITL", {}, {}, "990"},                     // 989.9991...
        LegalCase{"1", "DEM", "ITL", 3, {}, "989"},                      // 0.511 * 1936.27 = 989.43
        LegalCase{"150", "EUR", "ITL", {}, {}, "290441"},                // 290440.5 exactly
        LegalCase{"-150", "EUR", "ITL", {}, {}, "-290441"},
        LegalCase{"0.02", "EUR", "GRD", {}, {}, "6.82"},                 // 6.815 exactly
        LegalCase{"1500", "EUR", "DEM", {}, {}, "2933.75"},              // 2933.745 exactly
        LegalCase{"1", "EUR", "PTE", {}, {}, "200.48"},
        LegalCase{"90405239.32", "EUR", "ATS", {}, {}, "1244003214.61"}, // 1244003214.614996 exactly
        LegalCase{"123456789012345678.90", "FRF", "EUR", {}, {}, "18820866156218422.69"},
        LegalCase{"1.005", "EUR", "EUR", {}, {}, "1.01"},
        LegalCase{"-1.005", "EUR", "EUR", {}, {}, "-1.01"},
        LegalCase{"1.005", "FRF", "FRF", {}, {}, "1.01"},
        LegalCase{"1234.5", "ITL", "ITL", {}, {}, "1235"},
        LegalCase{"-0.004", "EUR", "EUR", {}, {}, "0.00"},               // no "-0.00"
        LegalCase{"0", "DEM", "ITL", {}, {}, "0"},
        LegalCase{"1", "FRF", "EUR", {}, 12, "0.152449017237"},
        LegalCase{"1", "EUR", "FRF", {}, 12, "6.559570000000"},          // the rate as it stands
        LegalCase{"1", "EUR", "FRF", {}, 0, "7"},
        LegalCase{"2.5", "EUR", "EUR", {}, 0, "3"},
        LegalCase{"1E3", "ITL", "EUR", {}, {}, "0.52"},                  // 0.51645...
        LegalCase{"1", "MTL", "EUR", {}, {}, "2.33"},                    // 2.3293...
        LegalCase{"100", "BGN", "DEM", {}, {}, "100.00"},                // same rate
        LegalCase{"100", "BGN", "DEM", 3, {}, "100.00"},                 // 51.129 * 1.95583 = 99.99963
        LegalCase{"1", "CYP", "LVL", 30, 6, "1.200812"},                 // 1.20081192...
        LegalCase{"0.00000000000000000000000000005", "EUR", "ITL", {}, 12, "0.000000000000"},
        LegalCase{"999999999999999999999999999999", "EUR", "ITL", {}, {},
                  "1936269999999999999999999999998064"},
        LegalCase{"9.99999999999999999999999999999E29", "MTL", "ITL", {}, 12,
                  "4510295830421616585138597717209559.119496855346"}));

TEST(LegalConversion, SeparatorOfTheFormat)
{
    const NumberFormat comma{',', ' '};
    // kEuro is used directly. With ',' as the separator, both the amount read and the result
    // written use ','.
    EXPECT_EQ(ConvertLegally("1000000", Code("FRF"), kEuro, {}, comma), "152449,02");
    EXPECT_EQ(ConvertLegally("0,02", kEuro, Code("GRD"), {}, comma), "6,82");
    // Under the comma format '.' is not a separator, so "0.02" is refused outright rather than
    // read as some other amount.
    EXPECT_THROW(ConvertLegally("0.02", kEuro, Code("GRD"), {}, comma), ConversionError);
}

TEST(LegalConversion, RefusesWhatItCannotComputeExactly)
{
    // Every refusal case converts FRF to EUR, so only the amount text varies.
    const auto convert = [](const std::string &amount) {
        return ConvertLegally(amount, Code("FRF"), kEuro, {}, kPoint);
    };
    // 30 significant digits are the limit, wherever the point is; zeros that
    // only place the point do not count.
    EXPECT_EQ(convert("0.000000123456789012345678901234567890"), "0.00");
    // Thirty significant digits convert in full. Written with four extra zeros and e-4, the same
    // amount gives the same result, so zeros cancelled by the exponent do not count toward the
    // limit.
    EXPECT_EQ(convert("123456789012345678901234567890"), "18820866156218422686431361795.06");
    EXPECT_EQ(convert("1234567890123456789012345678900000e-4"), "18820866156218422686431361795.06");
    // Gives the limit an AmountTooLongError names, or nothing when the conversion succeeds. Any
    // other exception propagates and fails the test.
    const auto limitOf = [&](const std::string &amount) -> std::optional<AmountLimit> {
        try {
            convert(amount);
        } catch (const AmountTooLongError &error) {
            return error.Limit();
        }
        return std::nullopt;
    };
    // 31 significant digits break the limit before or after the point. 1E30 has one significant
    // digit but 31 integer digits, which trips the separate integer-digit limit.
    EXPECT_EQ(limitOf("1234567890123456789012345678901"), AmountLimit::SignificantDigits);
    EXPECT_EQ(limitOf("0.1234567890123456789012345678901"), AmountLimit::SignificantDigits);
    EXPECT_EQ(limitOf("1E30"), AmountLimit::IntegerDigits);
    // The number module decides what is a number.
    EXPECT_THROW(convert("1,5"), ConversionError);
    EXPECT_THROW(convert(""), ConversionError);
    EXPECT_THROW(convert("." + std::string(5120, '9')), ConversionError);
}

} // namespace
} // namespace convtaux
