/*
 * Tests the text written for extended values. FormatFixed takes a count of significant digits
 * (precision) and a count of places, FormatGeneral takes neither, and ToDecimalForm gives the
 * rounded digit image behind them with its sign and exponent. FormatFixed pads to the places and
 * switches to scientific form when the integer digits outnumber the precision. It clamps precision
 * to 2..18, writes INF or NAN for non-finite values, and drops the minus when every kept digit
 * rounds away. FormatGeneral keeps up to 15 significant digits without trailing zeros. Both
 * formatters write only their argument's separator, and the parameterized separator tests check
 * this while the other separator is the C library's radix.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "converter/numbers/decimal_form.h"
#include "converter/numbers/number_format.h"
#include "tests/converter/scoped_separators.h"

namespace convtaux {
namespace {

using test::kPointFormat;
using test::kCommaFormat;
using test::NumberFormatWith;

// The stored French franc rate (83 3A 58 FF E7 51) and the Irish pound rate
// (80 82 57 CB 9D 49), exactly.
constexpr Extended kFrancRate = 0xD1E7FF583AP-37L;   // 6.559569999997620...
// Hex floats with 40-bit significands, so each constant is exact; the trailing expansions show
// each lies a hair off its round decimal rate, which tests how that error shows once digits are
// cut.
constexpr Extended kIrishRate = 0xC99DCB5782P-40L;   // 0.787564000000202...
constexpr Extended kLiraRate = 0xF208A3D70AP-29L;    // 1936.269999999553...
constexpr Extended kPesetaRate = 0xA662D0E560P-32L;  // 166.385999999940...

// precision is the count of significant digits kept and digits the count of places written after
// the separator.
struct FixedCase {
    const char *what;
    Extended value;
    int precision;
    int digits;
    const char *expected;
};

// gtest prints a parameter through PrintTo, so a failure names its case instead of dumping the
// struct's bytes.
void PrintTo(const FixedCase &c, std::ostream *os) { *os << c.what; }

class FormatFixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, GivesTheText)
{
    const FixedCase &c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits, kPointFormat), c.expected) << c.what;
}

// 12345.678 keeps 6 significant digits as 12345.7, then pads to 12345.70. 1234567 has 7 integer
// digits, more than 6, so it turns scientific as 1.23457E6. 999999.996 rounds to 1000000, whose
// seventh digit forces 1E6. As the case names state, halfway is judged on an 18-digit image, so
// 2.675, 1.005 and 0.125 round up.
INSTANTIATE_TEST_SUITE_P(
    Cut, FormatFixedTest,
    ::testing::Values(
        FixedCase{"filled zero decimal", 100000 / kFrancRate, 6, 2, "15244.90"},
        FixedCase{"six digits kept", 12345.678L, 6, 2, "12345.70"},
        FixedCase{"too many integer digits", 1234567, 6, 2, "1.23457E6"},
        FixedCase{"carry into a new digit", 999999.996L, 6, 2, "1E6"},
        FixedCase{"half up 0.5", 0.5L, 4, 0, "1"},
        FixedCase{"half up 1.5", 1.5L, 4, 0, "2"},
        FixedCase{"half up 2.5", 2.5L, 4, 0, "3"},
        FixedCase{"below half", 0.4L, 4, 0, "0"},
        FixedCase{"above half", 0.6L, 4, 0, "1"},
        FixedCase{"carry to scientific", 9999.5L, 4, 0, "1E4"},
        FixedCase{"scientific, four digits", 15244.9017L, 4, 0, "1.524E4"},
        FixedCase{"18-digit image halfway", 2.675L, 6, 2, "2.68"},
        FixedCase{"1.005", 1.005L, 6, 2, "1.01"},
        FixedCase{"0.125", 0.125L, 6, 2, "0.13"},
        FixedCase{"negative", -12.345L, 6, 2, "-12.35"},
        FixedCase{"leading zero decimal", 0.0762L, 6, 2, "0.08"},
        FixedCase{"zero", 0, 6, 2, "0.00"},
        FixedCase{"wholly below the cut", 0.000001L, 6, 2, "0.00"},
        FixedCase{"small value, 12 places", 0.000001L, 16, 12, "0.000001000000"},
        FixedCase{"tiny value, 12 places", 1E-20L, 16, 12, "0.000000000000"},
        FixedCase{"integer, 12 places", 123, 16, 12, "123.000000000000"},
        FixedCase{"sixteen integer digits", 1E15L, 16, 12, "1000000000000000.000000000000"},
        FixedCase{"seventeen integer digits", 12345678901234567.0L, 16, 12, "1.234567890123457E16"},
        FixedCase{"1E20", 1E20L, 16, 12, "1E20"},
        FixedCase{"negative scientific", -1234567, 6, 2, "-1.23457E6"},
        FixedCase{"no decimals, no separator", 15244.4L, 6, 0, "15244"}));

// The rate field keeps 7 significant digits and 5 places: the franc constant 6.5595699999976
// rounds to 6.55957, and the lira constant prints like the decimal 1936.27, as 1936.27000.
INSTANTIATE_TEST_SUITE_P(
    RateField, FormatFixedTest,
    ::testing::Values(FixedCase{"franc rate", kFrancRate, 7, 5, "6.55957"},
                      FixedCase{"Irish pound rate", kIrishRate, 7, 5, "0.78756"},
                      FixedCase{"lira rate", kLiraRate, 7, 5, "1936.27000"},
                      FixedCase{"1936.27", 1936.27L, 7, 5, "1936.27000"},
                      FixedCase{"peseta rate", kPesetaRate, 7, 5, "166.38600"},
                      FixedCase{"0.5", 0.5L, 7, 5, "0.50000"}));

// Amounts as the converter computes them: one division or product, then n + 4
// significant digits and n decimals.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatFixedTest,
    ::testing::Values(
        FixedCase{"1e6 FRF, n=0", 1000000 / kFrancRate, 4, 0, "1.524E5"},
        FixedCase{"1e6 FRF, n=2", 1000000 / kFrancRate, 6, 2, "152449.00"},
        FixedCase{"1e6 FRF, n=3", 1000000 / kFrancRate, 7, 3, "152449.000"},
        FixedCase{"1e6 FRF, n=5", 1000000 / kFrancRate, 9, 5, "152449.01700"},
        FixedCase{"1e6 FRF, n=12", 1000000 / kFrancRate, 16, 12, "152449.017237465700"},
        FixedCase{"1e6 FRF exact rate, n=12", 1000000 / 6.55957L, 16, 12, "152449.017237410400"},
        FixedCase{"1000 FRF, n=12", 1000 / kFrancRate, 16, 12, "152.449017237466"},
        FixedCase{"1000 FRF exact rate, n=12", 1000 / 6.55957L, 16, 12, "152.449017237410"},
        FixedCase{"1 FRF, n=12", 1 / kFrancRate, 16, 12, "0.152449017237"},
        FixedCase{"1 FRF exact rate, n=12", 1 / 6.55957L, 16, 12, "0.152449017237"},
        FixedCase{"1 EUR to FRF, n=12", kFrancRate * 1, 16, 12, "6.559569999998"},
        FixedCase{"1 EUR to FRF exact rate, n=12", 6.55957L * 1, 16, 12, "6.559570000000"},
        FixedCase{"back to a million francs", kFrancRate * 152449.017237410379L, 6, 2, "1E6"},
        FixedCase{"1 FRF, n=2", 1 / kFrancRate, 6, 2, "0.15"},
        FixedCase{"1e7 FRF, n=2", 10000000 / kFrancRate, 6, 2, "1.52449E6"},
        FixedCase{"1 EUR to FRF, n=2", kFrancRate, 6, 2, "6.56"}));

// Precision and digits out of the converter's range.
INSTANTIATE_TEST_SUITE_P(
    Clamps, FormatFixedTest,
    ::testing::Values(
        FixedCase{"precision below 2 counts as 2", 1234.5L, 0, 2, "1.2E3"},
        FixedCase{"precision above 18 counts as 18", 0.1L, 40, 20, "0.100000000000000000"},
        FixedCase{"18 digits, 18 places", 1.0L / 3, 18, 18, "0.333333333333333333"},
        // Digits past 18 places are cut off: the text has exactly 18 places.
        FixedCase{"more than 18 places wanted", 1.234567890123E-10L, 16, 30, "0.000000000123456789"},
        // A negative D cuts before the point, then shows 18 places.
        FixedCase{"negative digits", 1.5L, 6, -1, "0.000000000000000000"},
        FixedCase{"negative digits keep large values", 1234.5L, 6, -1, "1230.000000000000000000"}));

// A value whose digits all round away never shows a minus sign.
INSTANTIATE_TEST_SUITE_P(
    NegativeZero, FormatFixedTest,
    ::testing::Values(FixedCase{"-0.001, 2 places", -0.001L, 6, 2, "0.00"},
                      FixedCase{"-0.4, no places", -0.4L, 4, 0, "0"},
                      FixedCase{"-0.0001, 2 places", -0.0001L, 6, 2, "0.00"},
                      FixedCase{"negative zero", -0.0L, 6, 2, "0.00"},
                      FixedCase{"-0.5 rounds away", -0.5L, 4, 0, "-1"}));

// Infinities of either sign print as INF and NaN as NAN. The smallest denormal and the smallest
// normal value round to zero at their places, and the largest value goes scientific with 16
// digits.
INSTANTIATE_TEST_SUITE_P(
    Special, FormatFixedTest,
    ::testing::Values(
        FixedCase{"infinity", std::numeric_limits<Extended>::infinity(), 6, 2, "INF"},
        FixedCase{"minus infinity", -std::numeric_limits<Extended>::infinity(), 6, 2, "INF"},
        FixedCase{"NaN", std::numeric_limits<Extended>::quiet_NaN(), 6, 2, "NAN"},
        FixedCase{"denormal", std::numeric_limits<Extended>::denorm_min(), 6, 2, "0.00"},
        FixedCase{"largest", std::numeric_limits<Extended>::max(), 16, 12, "1.189731495357232E4932"},
        FixedCase{"smallest normal", std::numeric_limits<Extended>::min(), 16, 12, "0.000000000000"}));

// The same cuts with kCommaFormat: only the separator changes, in scientific form too.
TEST(FormatFixedSeparator, UsesTheDecimalSeparator)
{
    EXPECT_EQ(FormatFixed(1234.5L, 6, 2, kCommaFormat), "1234,50");
    EXPECT_EQ(FormatFixed(1234567, 6, 2, kCommaFormat), "1,23457E6");
    EXPECT_EQ(FormatFixed(kFrancRate, 7, 5, kCommaFormat), "6,55957");
    EXPECT_EQ(FormatFixed(1E15L, 16, 12, kCommaFormat), "1000000000000000,000000000000");
}

struct GeneralCase {
    const char *what;
    Extended value;
    const char *expected;
};

void PrintTo(const GeneralCase &c, std::ostream *os) { *os << c.what; }

class FormatGeneralTest : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FormatGeneralTest, GivesTheText)
{
    const GeneralCase &c = GetParam();
    EXPECT_EQ(FormatGeneral(c.value, kPointFormat), c.expected) << c.what;
}

// Up to 15 significant digits are kept and trailing zeros dropped: the franc constant shows as
// 6.55956999999762, while 6.55957 shows as itself. Values of 1E15 and above, or below 0.0001, go
// scientific, e.g. 0.0001 stays but 0.00001 is 1E-5, and 999999999999999.9 carries into 1E15. The
// last two cases are the Real48 extremes, 2^-128 and just under 2^127.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatGeneralTest,
    ::testing::Values(
        GeneralCase{"zero", 0, "0"},
        GeneralCase{"negative zero", -0.0L, "0"},
        GeneralCase{"6.55957", 6.55957L, "6.55957"},
        GeneralCase{"stored franc rate", kFrancRate, "6.55956999999762"},
        GeneralCase{"a third", 1.0L / 3, "0.333333333333333"},
        GeneralCase{"fifteen digits", 123456789012345.0L, "123456789012345"},
        GeneralCase{"1E15", 1E15L, "1E15"},
        GeneralCase{"sixteen digits", 1234567890123456.0L, "1.23456789012346E15"},
        GeneralCase{"rounded fraction", 1234567890.123456789L, "1234567890.12346"},
        GeneralCase{"0.0001", 0.0001L, "0.0001"},
        GeneralCase{"0.00001", 0.00001L, "1E-5"},
        GeneralCase{"negative", -2.5L, "-2.5"},
        GeneralCase{"small scientific", 1.5E-7L, "1.5E-7"},
        GeneralCase{"1E600", 1E600L, "1E600"},
        GeneralCase{"carry to a new power", 999999999999999.9L, "1E15"},
        GeneralCase{"integer with trailing zeros", 1500, "1500"},
        GeneralCase{"infinity", std::numeric_limits<Extended>::infinity(), "INF"},
        GeneralCase{"minus infinity", -std::numeric_limits<Extended>::infinity(), "INF"},
        GeneralCase{"NaN", std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
        GeneralCase{"largest Real48", 0xFFFFFFFFFFP+87L, "1.70141183460314E38"},
        GeneralCase{"smallest Real48", 0x1P-128L, "2.93873587705572E-39"}));

TEST(FormatGeneralSeparator, UsesTheDecimalSeparator)
{
    EXPECT_EQ(FormatGeneral(-2.5L, kCommaFormat), "-2,5");
    EXPECT_EQ(FormatGeneral(1.5E-7L, kCommaFormat), "1,5E-7");
    EXPECT_EQ(FormatGeneral(0.0001L, kCommaFormat), "0,0001");
}

// The separator given as an argument is the only one written: the C
// library's radix is the other one.
struct SeparatorCase {
    const char *what;
    Extended value;
    char separator;
    const char *fixed;    // FormatFixed(value, 6, 2, separator)
    const char *general;  // FormatGeneral(value, separator)
};

void PrintTo(const SeparatorCase &c, std::ostream *os)
{
    *os << c.what << " with '" << c.separator << '\'';
}

class FormatWithSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(FormatWithSeparator, WritesOnlyTheGivenSeparator)
{
    const SeparatorCase &c = GetParam();
    // The guard lives for the whole body, so both calls run while the other separator is the C
    // library's radix.
    const test::ScopedOtherSeparator other(c.separator);
    EXPECT_EQ(FormatFixed(c.value, 6, 2, NumberFormatWith(c.separator)), c.fixed);
    EXPECT_EQ(FormatGeneral(c.value, NumberFormatWith(c.separator)), c.general);
}

// Each value appears once per separator and the texts differ only in that character. The negative
// fraction shows FormatFixed dropping the minus of a zero result while FormatGeneral keeps it.
INSTANTIATE_TEST_SUITE_P(
    BothSeparators, FormatWithSeparator,
    ::testing::Values(
        SeparatorCase{"conversion", 100000 / kFrancRate, '.', "15244.90", "15244.9017237466"},
        SeparatorCase{"conversion", 100000 / kFrancRate, ',', "15244,90", "15244,9017237466"},
        SeparatorCase{"half up", 2.675L, '.', "2.68", "2.675"},
        SeparatorCase{"half up", 2.675L, ',', "2,68", "2,675"},
        SeparatorCase{"scientific", 1234567, '.', "1.23457E6", "1234567"},
        SeparatorCase{"scientific", 1234567, ',', "1,23457E6", "1234567"},
        SeparatorCase{"small", 1.5E-7L, '.', "0.00", "1.5E-7"},
        SeparatorCase{"small", 1.5E-7L, ',', "0,00", "1,5E-7"},
        SeparatorCase{"negative fraction", -0.0001L, ',', "0,00", "-0,0001"}));

// The digits read as 0.d1d2... times 10^exponent, e.g. 2.675 at 6 digits and 2 places is "268"
// with exponent 1, i.e. 0.268 * 10^1. Trailing zeros are dropped, so 0.1 is "1" with exponent 0,
// and 9999 places leave precision as the only cut.
struct DecimalFormCase {
    const char *what;
    Extended value;
    int precision;
    int decimals;
    int exponent;
    bool negative;
    const char *digits;
};

void PrintTo(const DecimalFormCase &c, std::ostream *os) { *os << c.what; }

class ToDecimalFormTest : public ::testing::TestWithParam<DecimalFormCase> {};

TEST_P(ToDecimalFormTest, GivesTheImage)
{
    const DecimalFormCase &c = GetParam();
    const DecimalForm form = ToDecimalForm(c.value, c.precision, c.decimals);
    EXPECT_EQ(form.Exponent, c.exponent);
    EXPECT_EQ(form.Negative, c.negative);
    EXPECT_EQ(form.DigitText(), c.digits);
}

// Infinity carries exponent 32767 and keeps its sign, while NaN carries -32768 with no sign. Zero,
// denormals and values whose digits round away give empty digits and no sign. For -0.001 at 2
// places the exponent stays at -2 where the cut left it, while -0.0001, wholly below the cut, gets
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDecimalFormTest,
    ::testing::Values(
        DecimalFormCase{"2.675 rounds up", 2.675L, 6, 2, 1, false, "268"},
        DecimalFormCase{"18 digits, ties to even", 0.1L, 18, 9999, 0, false, "1"},
        DecimalFormCase{"all 18 digits", 1.0L / 3, 18, 9999, 0, false, "333333333333333333"},
        DecimalFormCase{"negative", -1.5L, 15, 9999, 1, true, "15"},
        DecimalFormCase{"carry past the first digit", 9.96L, 2, 9999, 2, false, "1"},
        DecimalFormCase{"nothing kept, rounds to one", 0.6L, 4, 0, 1, false, "1"},
        DecimalFormCase{"digits round away", -0.001L, 6, 2, -2, false, ""},
        DecimalFormCase{"wholly below the cut", -0.0001L, 6, 2, 0, false, ""},
        DecimalFormCase{"zero", 0, 15, 9999, 0, false, ""},
        DecimalFormCase{"denormal", -std::numeric_limits<Extended>::denorm_min(), 15, 9999, 0, false, ""},
        DecimalFormCase{"infinity", -std::numeric_limits<Extended>::infinity(), 15, 9999, 32767, true, ""},
        DecimalFormCase{"NaN", -std::numeric_limits<Extended>::quiet_NaN(), 15, 9999, -32768, false, ""},
        DecimalFormCase{"largest", std::numeric_limits<Extended>::max(), 16, 9999, 4933, false,
                        "1189731495357232"},
        DecimalFormCase{"first guess one too small", 1E-300L, 6, 9999, -299, false, "1"},
        // Below 2^-680 the first guess at the exponent may be one too large:
        // the image then begins with a 0 digit, which stays.
        DecimalFormCase{"2^-877", 0x1P-877L, 6, 9999, -263, false, "099242"}));

} // namespace
} // namespace convtaux
