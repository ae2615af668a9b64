/*
 * Tests the 256-bit unsigned integer behind exact decimal arithmetic and the routines built on it.
 * The routines read decimal text into a sign, a coefficient and a power-of-ten exponent, round a
 * scaled quotient half away from zero, and write a count of units with fixed places. FromDecimal
 * builds each WideUnsigned through MultiplyAdd, so every WideUnsigned check also requires
 * MultiplyAdd to report success. Decimal() turns values back into text for the comparisons.
 */
#include <string>

#include <gtest/gtest.h>

#include "converter/legal/exact_decimal.h"
#include "converter/legal/wide_unsigned.h"
#include "tests/converter/scoped_separators.h"

namespace convtaux {
namespace {

using test::kPointFormat;
using test::kCommaFormat;

// Builds the value as value * 10 + digit for each character, e.g. "42" gives 0 * 10 + 4 = 4, then
// 4 * 10 + 2 = 42. Each step must report success, so a digit string above 2^256 - 1 fails the test
// here instead of giving a wrapped value. Characters are not checked to be digits.
WideUnsigned FromDecimal(const std::string &digits)
{
    WideUnsigned value;
    for (const char c : digits)
        EXPECT_TRUE(value.MultiplyAdd(10, std::uint64_t(c - '0')));
    return value;
}

TEST(WideUnsigned, ArithmeticAcrossLimbs)
{
    // 2^256 - 1 is the largest value; one more overflows.
    const std::string largest =
        "115792089237316195423570985008687907853269984665640564039457584007913129639935";
    WideUnsigned value = FromDecimal(largest);
    EXPECT_EQ(value.Decimal(), largest);
    WideUnsigned copy = value;
    EXPECT_FALSE(copy.MultiplyAdd(1, 1));
    // Copy is reset from value so that the doubling check starts again from the largest value,
    // whatever the failed add left in it.
    copy = value;
    EXPECT_FALSE(copy.MultiplyAdd(2, 0));

    // (2^256 - 1) / 10^19 and its remainder, worked out apart.
    EXPECT_EQ(value.Divide(WideUnsigned::kChunk), 7584007913129639935u);
    EXPECT_EQ(value.Decimal(), "11579208923731619542357098500868790785326998466564056403945");
}

TEST(WideUnsigned, DivisionGivesQuotientAndRemainder)
{
    struct Case {
        const char *dividend;
        std::uint64_t divisor;
        const char *quotient;
        std::uint64_t remainder;
    };
    // The dividends cross word boundaries: 2^64 and 2^128 are the first values past 64 and 128
    // bits, and 10^60 / 10^19 leaves 10^41 with no remainder. Zero checks that an empty value
    // divides to zero.
    const Case cases[] = {
        {"0", 7, "0", 0},
        {"100", 7, "14", 2},
        {"18446744073709551616", 3, "6148914691236517205", 1},  // 2^64
        {"340282366920938463463374607431768211456", 655957,
         "518757124203169511817656656506094", 309498},  // 2^128
        {"1000000000000000000000000000000000000000000000000000000000000", 10000000000000000000u,
         "100000000000000000000000000000000000000000", 0},
    };
    for (const Case &c : cases) {
        WideUnsigned value = FromDecimal(c.dividend);
        // Divide must run before Decimal because it replaces value with the quotient; streaming
        // the dividend names the failing case.
        EXPECT_EQ(value.Divide(c.divisor), c.remainder) << c.dividend;
        EXPECT_EQ(value.Decimal(), c.quotient) << c.dividend;
    }
}

TEST(ExactDecimal, ReadsDigitsWithoutRounding)
{
    struct Case {
        const char *text;
        bool negative;
        const char *coefficient;
        long long exponent;
    };
    // Trailing zeros move into the exponent and leading zeros are dropped, e.g. "340.750" gives
    // 34075 and -2. Zero, even "." alone, reads as 0 with exponent 0. The E part adds to the place
    // count ("1.5E-3" is 15 * 10^(-1-3)), and 30 digits keep all 29 significant ones with no
    // rounding.
    const Case cases[] = {
        {"340.750", false, "34075", -2},
        {"0.429300", false, "4293", -4},
        {" -1.50 ", true, "15", -1},
        {"1200", false, "12", 2},
        {"0.05", false, "5", -2},
        {"000", false, "0", 0},
        {".", false, "0", 0},
        {"1.5e3", false, "15", 2},
        {"1.5E-3", false, "15", -4},
        {"123456789012345678.90", false, "1234567890123456789", -1},
        {"123456789012345678901234567890", false, "12345678901234567890123456789", 1},
    };
    for (const Case &c : cases) {
        // kPointFormat makes '.' the separator; the spaces around " -1.50 " are accepted.
        const ExactDecimal number = ReadDecimalDigits(c.text, kPointFormat);
        EXPECT_EQ(number.negative, c.negative) << c.text;
        EXPECT_EQ(number.coefficient.Decimal(), c.coefficient) << c.text;
        EXPECT_EQ(number.exponent, c.exponent) << c.text;
    }
}

TEST(ExactDecimal, RoundsHalfwayAwayFromZero)
{
    struct Case {
        std::uint64_t value, factor;
        long long scale;
        std::uint64_t divisor;
        const char *expected;
    };
    // Each case rounds value * factor * 10^scale / divisor to a whole unit, ties away from zero.
    // For example, 15 * 193627 * 10^-1 = 290440.5 gives 290441, and 10^7 / 655957 = 15.2449...
    // gives 15. The cases dividing by 3 show that the result comes from the exact quotient and not
    // from a rounded intermediate.
    const Case cases[] = {
        {1005, 1, -1, 1, "101"},        // 100.5
        {1004, 1, -1, 1, "100"},        // 100.4
        {10049999, 1, -5, 1, "100"},    // 100.49999
        {5, 1, -1, 1, "1"},             // 0.5
        {4, 1, -1, 1, "0"},
        {1, 1, 0, 2, "1"},              // 1/2
        {1, 1, 0, 3, "0"},              // 1/3
        {2, 1, 0, 3, "1"},              // 2/3
        {15, 193627, -1, 1, "290441"},  // 1.5 * 193627 = 290440.5
        {1, 1, 2, 655957, "0"},         // 100 / 655957
        {1, 1, 7, 655957, "15"},        // 15.2449...
        {500, 1, -30, 1, "0"},          // far below a unit
        {5, 1, -1, 3, "0"},             // 0.1666...: the remainder below the cut must not count
        {15, 1, -1, 3, "1"},            // 0.5 exactly (1.5 / 3)
        {16, 1, -1, 3, "1"},            // 0.533...
        {149, 1, -1, 11, "1"},          // 1.3545...
    };
    for (const Case &c : cases) {
        // The WideUnsigned is built straight from a 64-bit value here, not through FromDecimal.
        EXPECT_EQ(RoundedQuotient(WideUnsigned(c.value), c.factor, c.scale, c.divisor).Decimal(),
                  c.expected)
            << c.value << " * " << c.factor << " * 10^" << c.scale << " / " << c.divisor;
    }
}

TEST(ExactDecimal, FormatsUnits)
{
    // FormatUnits takes a sign, a count of smallest units and a place count: 5 units at 3 places
    // is 0.005, zero-filled before the digit. A negative zero prints without its minus, zero
    // places give no separator, and kCommaFormat writes ',' instead of '.'.
    EXPECT_EQ(FormatUnits(false, WideUnsigned(5), 3, kPointFormat), "0.005");
    EXPECT_EQ(FormatUnits(true, WideUnsigned(101), 2, kPointFormat), "-1.01");
    EXPECT_EQ(FormatUnits(true, WideUnsigned(0), 2, kPointFormat), "0.00");
    EXPECT_EQ(FormatUnits(false, WideUnsigned(290441), 0, kPointFormat), "290441");
    EXPECT_EQ(FormatUnits(false, WideUnsigned(0), 0, kPointFormat), "0");
    EXPECT_EQ(FormatUnits(false, WideUnsigned(15244902), 2, kCommaFormat), "152449,02");
}

} // namespace
} // namespace convtaux
