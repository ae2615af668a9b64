/*
 * Tests the conversion between Extended and the six-byte Real48. Byte 0 holds a biased exponent,
 * bytes 1 to 5 a 39-bit fraction below an implied leading one, and the top bit of byte 5 the sign.
 * ExtendedToReal rounds to 40 significant bits, with halfway cases going away from zero. It
 * flushes values too small for exponent byte 1 to zero and throws ArithmeticError on overflow,
 * while RealToExtended widens exactly. The round-trip tests chain RealToExtended, FormatGeneral
 * and ParseFloat back into ExtendedToReal, over every exponent and a random sample, to show the
 * general text keeps every Real48 distinct.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"
#include "converter/numbers/real48.h"
#include "tests/converter/scoped_separators.h"

namespace convtaux {
namespace {

using test::kPointFormat;

// Builds a Real48 from its bytes in storage order, exponent first and the sign-carrying byte last.
Real48 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
             std::uint8_t b5)
{
    return Real48{{b0, b1, b2, b3, b4, b5}};
}

// Wraps the out-parameter form of ExtendedToReal so cases can compare a returned value; an
// overflow throws out of here.
Real48 ToReal(Extended value)
{
    Real48 real;
    ExtendedToReal(value, real);
    return real;
}

// Spells each byte as two upper-case hex digits plus a space, the trailing one included, so a
// failed comparison prints readable bytes; the known texts below are compared in this form.
std::string Hex(const Real48 &real)
{
    std::string text;
    for (const std::uint8_t byte : real.bytes) {
        static const char kHex[] = "0123456789ABCDEF";
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
        text += ' ';
    }
    return text;
}

struct ToRealCase {
    const char *what;
    Extended value;
    Real48 expected;
};

// Lets gtest name each parameterised case by its description instead of dumping the struct.
void PrintTo(const ToRealCase &c, std::ostream *os) { *os << c.what; }

class ExtendedToRealTest : public ::testing::TestWithParam<ToRealCase> {};

TEST_P(ExtendedToRealTest, GivesTheBytes)
{
    const ToRealCase &c = GetParam();
    EXPECT_EQ(Hex(ToReal(c.value)), Hex(c.expected));
}

// With 40 significant bits the step at one is 2^-39, so 1 + 2^-40 is exactly halfway and rounds
// away to fraction 1, while one Extended step (2^-63) less stays at 1. Likewise 2 - 2^-41 rounds
// up, and the carry out of the fraction moves exponent byte 0x81 to 0x82. Near the bottom, 2^-128
// - 2^-169 lies halfway at that precision and becomes the smallest value, while 2^-128 - 2^-167
// becomes zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedToRealTest,
    ::testing::Values(
        ToRealCase{"6.55957, first dropped bit 0", 6.55957L, Bytes(0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51)},
        ToRealCase{"1.95583, first dropped bit 1", 1.95583L, Bytes(0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A)},
        ToRealCase{"1E-39 is below the range", 1E-39L, Bytes(0, 0, 0, 0, 0, 0)},
        ToRealCase{"negative zero", -0.0L, Bytes(0, 0, 0, 0, 0, 0)},
        ToRealCase{"denormal", std::numeric_limits<Extended>::denorm_min(), Bytes(0, 0, 0, 0, 0, 0)},
        ToRealCase{"one", 1, Bytes(0x81, 0, 0, 0, 0, 0)},
        ToRealCase{"minus one", -1, Bytes(0x81, 0, 0, 0, 0, 0x80)},
        ToRealCase{"halfway rounds away from zero", -(1 + 0x1P-40L), Bytes(0x81, 1, 0, 0, 0, 0x80)},
        ToRealCase{"just below halfway stays", 1 + 0x1P-40L - 0x1P-63L, Bytes(0x81, 0, 0, 0, 0, 0)},
        ToRealCase{"carry raises the exponent", 2 - 0x1P-41L, Bytes(0x82, 0, 0, 0, 0, 0)},
        ToRealCase{"smallest", 0x1P-128L, Bytes(1, 0, 0, 0, 0, 0)},
        ToRealCase{"rounds up to the smallest", 0x1P-128L - 0x1P-169L, Bytes(1, 0, 0, 0, 0, 0)},
        ToRealCase{"just below the smallest", 0x1P-128L - 0x1P-167L, Bytes(0, 0, 0, 0, 0, 0)},
        ToRealCase{"largest", 0xFFFFFFFFFFP+87L, Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
        ToRealCase{"negative largest", -0xFFFFFFFFFFP+87L, Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)}));

TEST(ExtendedToReal, OverflowLeavesTheDestinationAlone)
{
    // Bytes unlike any result of a failed conversion, so a partial write would show.
    const Real48 before = Bytes(0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51);
    // 0xFFFFFFFFFF8P+83 is 2^127 - 2^86, exactly halfway between the largest value 2^127 - 2^87
    // and 2^127, so rounding away from zero overflows.
    for (const Extended value :
         {1E39L, -1E39L, 0x1P127L, 0xFFFFFFFFFF8P+83L /* rounds up to 2^127 */,
          std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
          std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::max()}) {
        Real48 destination = before;
        try {
            ExtendedToReal(value, destination);
            ADD_FAILURE() << "no error for " << static_cast<double>(value);
        } catch (const ArithmeticError &error) {
            EXPECT_STREQ(error.what(), "Floating point overflow");
        }
        // Checked whether or not the call threw: a failed conversion must write nothing.
        EXPECT_EQ(destination, before);
    }
}

TEST(RealToExtended, ZeroExponentIsZeroWhateverTheOtherBytes)
{
    // Sign bit and fraction are all set, yet a zero exponent byte yields positive zero.
    const Extended value = RealToExtended(Bytes(0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(std::signbit(value));
}

TEST(RealToExtended, FrancRateIsExact)
{
    // Widening is exact, so the Extended holds every digit of the stored binary value, not the
    // nearest Extended to 6.55957.
    EXPECT_EQ(RealToExtended(Bytes(0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51)),
              6.559569999997620470821857452392578125L);
}

// Every exponent with the fraction's edge values, both signs: widening is
// exact, narrowing gives the bytes back, and the general text reads back to
// the same bytes.
class Real48RoundTrip : public ::testing::TestWithParam<int> {
protected:
};

TEST_P(Real48RoundTrip, EveryFractionEdge)
{
    // Exponent bytes 1 to 255; byte 0 is left out because it reads as zero whatever the fraction.
    const int exponentByte = GetParam();
    // 39-bit fractions: zero, the lowest steps, two patterns, and the values beside 2^38 and 2^39.
    const std::vector<std::uint64_t> fractions = {
        0, 1, 2, 0x5555555555 & ((1ull << 39) - 1), 0x2AAAAAAAAA, 1ull << 38, (1ull << 38) - 1,
        (1ull << 38) + 1, (1ull << 39) - 2, (1ull << 39) - 1};
    for (const bool negative : {false, true}) {
        for (const std::uint64_t fraction : fractions) {
            // The fraction goes low byte first into bytes 1 to 5; the sign shares byte 5 with
            // fraction bits 32 to 38.
            const Real48 real = Bytes(std::uint8_t(exponentByte), std::uint8_t(fraction),
                                      std::uint8_t(fraction >> 8), std::uint8_t(fraction >> 16),
                                      std::uint8_t(fraction >> 24),
                                      std::uint8_t((fraction >> 32) | (negative ? 0x80 : 0)));
            // The value is (2^39 + fraction) * 2^(exponentByte - 129 - 39); for byte 0x81 and
            // fraction 0 that gives 2^39 * 2^-39 = 1.
            const Extended expected =
                (negative ? -1 : 1)
                * std::ldexp(Extended((1ull << 39) + fraction), exponentByte - 129 - 39);
            const Extended widened = RealToExtended(real);
            ASSERT_EQ(widened, expected) << Hex(real);
            ASSERT_EQ(Hex(ToReal(widened)), Hex(real));
            // The text must carry enough digits for parsing and narrowing to land on the same
            // 40-bit value, not merely a nearby one.
            const std::string text = FormatGeneral(widened, kPointFormat);
            ASSERT_EQ(Hex(ToReal(ParseFloat(text, kPointFormat))), Hex(real)) << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exponents, Real48RoundTrip, ::testing::Range(1, 256));

// A fixed pseudo-random sample of the whole Real48 range.
TEST(Real48RoundTrip, GeneralTextOfSampledValues)
{
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        // A 64-bit linear congruential step; unsigned wrap-around is part of it.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The top 48 bits supply the six bytes, low byte first.
        const std::uint64_t bits = state >> 16;
        Real48 real;
        for (int b = 0; b < 6; ++b)
            real.bytes[std::size_t(b)] = std::uint8_t(bits >> (8 * b));
        // A zero exponent byte reads as zero and could not give its other bytes back, so it is
        // raised to 1.
        if (real.bytes[0] == 0)
            real.bytes[0] = 1;
        const std::string text = FormatGeneral(RealToExtended(real), kPointFormat);
        ASSERT_EQ(Hex(ToReal(ParseFloat(text, kPointFormat))), Hex(real)) << text;
    }
}

TEST(Real48RoundTrip, KnownTexts)
{
    const Real48 franc = Bytes(0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51);
    EXPECT_EQ(FormatGeneral(RealToExtended(franc), kPointFormat), "6.55956999999762");
    EXPECT_EQ(Hex(ToReal(ParseFloat("6.55956999999762", kPointFormat))), Hex(franc));
    // The largest and smallest Real48, as 15-digit texts, must narrow to exactly their bytes.
    EXPECT_EQ(Hex(ToReal(ParseFloat("1.70141183460314E38", kPointFormat))), "FF FF FF FF FF 7F ");
    EXPECT_EQ(Hex(ToReal(ParseFloat("2.93873587705572E-39", kPointFormat))), "01 00 00 00 00 00 ");
}

} // namespace
} // namespace convtaux
