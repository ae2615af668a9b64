/*
 * Checks ScaleByPowerOfTen, which scales an Extended by a power of ten using three tables of
 * powers: 10^0 to 10^31, multiples of 10^32 up to 10^480, and multiples of 10^512 up to 10^4608.
 * The tests pin each table entry to the nearest Extended. They show that one multiplication or
 * division by an exact small power rounds only once. They trace how a large exponent is split
 * across the tables one product at a time. They also fix what happens past the range: infinity
 * upward and a signed zero downward.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "converter/numbers/power_of_ten.h"

namespace convtaux {
namespace {

// The compiler reads decimal literals to the nearest extended value, so each
// literal below is the value the table entry must hold.
TEST(ScaleByPowerOfTen, TableEntriesAreNearestToTheirPowers)
{
    const Extended small[] = {1E0L,  1E1L,  1E2L,  1E3L,  1E4L,  1E5L,  1E6L,  1E7L,
                              1E8L,  1E9L,  1E10L, 1E11L, 1E12L, 1E13L, 1E14L, 1E15L,
                              1E16L, 1E17L, 1E18L, 1E19L, 1E20L, 1E21L, 1E22L, 1E23L,
                              1E24L, 1E25L, 1E26L, 1E27L, 1E28L, 1E29L, 1E30L, 1E31L};
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(ScaleByPowerOfTen(1, i), small[i]) << "1E" << i;

    // Entry j-1 holds 10^(32j), so the loop below checks exponents 32 to 480 in steps of 32.
    const Extended middle[] = {1E32L,  1E64L,  1E96L,  1E128L, 1E160L, 1E192L, 1E224L, 1E256L,
                               1E288L, 1E320L, 1E352L, 1E384L, 1E416L, 1E448L, 1E480L};
    for (int j = 1; j <= 15; ++j)
        EXPECT_EQ(ScaleByPowerOfTen(1, 32 * j), middle[j - 1]) << "1E" << 32 * j;

    // Entry j-1 holds 10^(512j); with the two tables above, the largest exponent they cover is 31
    // + 15*32 + 9*512 = 5119.
    const Extended large[] = {1E512L,  1E1024L, 1E1536L, 1E2048L, 1E2560L,
                              1E3072L, 1E3584L, 1E4096L, 1E4608L};
    for (int j = 1; j <= 9; ++j)
        EXPECT_EQ(ScaleByPowerOfTen(1, 512 * j), large[j - 1]) << "1E" << 512 * j;
}

TEST(ScaleByPowerOfTen, SmallPowersAreExact)
{
    // 10^27 = 2^27 * 5^27 and 5^27 < 2^64.
    EXPECT_EQ(ScaleByPowerOfTen(1, 27), 1000000000000000000000000000.0L);
    // A mantissa other than one: 3 * 10^5 is exact as well.
    EXPECT_EQ(ScaleByPowerOfTen(3, 5), 300000);
    // One division by an exact power is one rounding.
    EXPECT_EQ(ScaleByPowerOfTen(1, -1), 0.1L);
    EXPECT_EQ(ScaleByPowerOfTen(1, -27), 1E-27L);
    // The 18-digit mantissa is still exact in 64 bits, so dividing by the exact 10^12 rounds once,
    // to the same value the compiler gives the literal.
    EXPECT_EQ(ScaleByPowerOfTen(152449017237410379.0L, -12), 152449.017237410379L);
    EXPECT_EQ(ScaleByPowerOfTen(-2.5L, 0), -2.5L);
}

TEST(ScaleByPowerOfTen, UsesEachTableOnce)
{
    // 1E4931 = 1E3 * 1E320 * 1E4608: three products, each rounded.
    const Extended expected = ((7 * 1E3L) * 1E320L) * 1E4608L;
    EXPECT_EQ(ScaleByPowerOfTen(7, 4931), expected);
    // 4951 splits as 23 + 320 + 4608, so a negative exponent divides by one entry of each table in
    // the same order, with three roundings.
    const Extended divided = ((7 / 1E23L) / 1E320L) / 1E4608L;
    EXPECT_EQ(ScaleByPowerOfTen(7, -4951), divided);
}

TEST(ScaleByPowerOfTen, OutOfRange)
{
    // 5120 is one past the 5119 the tables reach; the infinity takes the mantissa's sign.
    EXPECT_EQ(ScaleByPowerOfTen(1, 5120), std::numeric_limits<Extended>::infinity());
    EXPECT_EQ(ScaleByPowerOfTen(-1, 6000), -std::numeric_limits<Extended>::infinity());
    // Underflow gives zero, and the next check shows that the zero keeps the mantissa's sign.
    EXPECT_EQ(ScaleByPowerOfTen(1, -5120), 0);
    EXPECT_TRUE(std::signbit(ScaleByPowerOfTen(-1, -5120)));
    // 10^4932 is still a finite Extended, but twice it is not, so the last product overflows.
    EXPECT_EQ(ScaleByPowerOfTen(2, 4932), std::numeric_limits<Extended>::infinity());
    // 5119 is the last exponent the tables cover, yet 10^5119 lies past the Extended range.
    EXPECT_EQ(ScaleByPowerOfTen(1, 5119), std::numeric_limits<Extended>::infinity());
    EXPECT_EQ(ScaleByPowerOfTen(1, -5119), 0);
}

} // namespace
} // namespace convtaux
