/*
 * Tests the text readers. ParseFloat reads decimal text into an Extended using only the separator
 * in its NumberFormat, and TryParseFloat reads the same way but returns a FloatRefusal instead of
 * throwing. IsDecimalSeparator must agree with them. ParseInt reads 32-bit integers in decimal or,
 * after '$', in hexadecimal. ParseFloat accepts spaces (not tabs) around the number, an optional
 * sign, digits on either side of the separator or none, and an exponent letter with or without
 * digits. Refusals throw ConversionError quoting the text, and short texts are checked against
 * strtold.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_parse.h"
#include "tests/converter/scoped_separators.h"

namespace convtaux {
namespace {

using test::kPointFormat;
using test::kCommaFormat;
using test::NumberFormatWith;

struct FloatCase {
    std::string text;
    Extended expected;
};

void PrintTo(const FloatCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class ParseFloatAccepts : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloatAccepts, GivesTheValue)
{
    // EXPECT_EQ treats -0 and +0 as equal, so the sign bit is compared separately; this is what
    // proves "-0" and "-." give a negative zero.
    const Extended value = ParseFloat(GetParam().text, kPointFormat);
    EXPECT_EQ(value, GetParam().expected);
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().expected));
}

// An exponent letter with no digits counts as exponent 0, so "1e" is 1. Above 2^64, values step by
// 2 and ties go to even: 2^64 + 1 lies halfway between 2^64 and 2^64 + 2 and gives 2^64, while
// 2^64 + 3 gives 2^64 + 4. "1E-4951" underflows to 0 instead of being refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFloatAccepts,
    ::testing::Values(FloatCase{" 12.5 ", 12.5L}, FloatCase{"+3", 3}, FloatCase{"-0.5e1", -5},
                      FloatCase{".", 0}, FloatCase{"5.", 5}, FloatCase{".5", 0.5L},
                      FloatCase{"1e", 1}, FloatCase{"1E+", 1}, FloatCase{"1e-", 1},
                      FloatCase{"-0", -0.0L}, FloatCase{"-.", -0.0L},
                      FloatCase{"   7", 7}, FloatCase{"0012", 12},
                      FloatCase{"1E4", 10000}, FloatCase{"25e-2", 0.25L},
                      // Exponent digits are read until the exponent reaches 500.
                      FloatCase{"1E0027", 1E27L}, FloatCase{"0E0499", 0},
                      // One rounding only: exact digits divided by an exact power.
                      FloatCase{"6.55957", 6.55957L},
                      FloatCase{"152449.017237410379", 152449.017237410379L},
                      FloatCase{"0.1", 0.1L}, FloatCase{"2.675", 2.675L},
                      // Integer digits: exact up to 2^64, then rounded, ties to even.
                      FloatCase{"18446744073709551615", 0xFFFFFFFFFFFFFFFFP0L},
                      FloatCase{"18446744073709551616", 0x1P64L},
                      FloatCase{"18446744073709551617", 0x1P64L},
                      FloatCase{"18446744073709551619", 0x8000000000000002P1L},
                      FloatCase{"1E-4951", 0}, FloatCase{"1e-0027", 1E-27L}));

TEST(ParseFloat, ManyDigits)
{
    // More than 5120 places: the scale gives zero, whatever the digits.
    EXPECT_EQ(ParseFloat("0." + std::string(5200, '0') + "1e100", kPointFormat), 0);
    // Leading zeros cost nothing.
    EXPECT_EQ(ParseFloat(std::string(6000, '0') + "12.5", kPointFormat), 12.5L);
    // Digits beyond the extended range overflow: refused.
    EXPECT_THROW(ParseFloat("1" + std::string(5000, '0'), kPointFormat), ConversionError);
    // Refused too when the places would scale the overflowed digits back to
    // zero: the overflow happened while the digits were read.
    for (const std::size_t nines : {4933u, 5119u, 5120u, 5121u, 6000u}) {
        // Every count of nines overflows while the digits are gathered, before the places could
        // scale them below 1, so even a value under 1 is refused, and neither the sign nor e3
        // changes that. 4933 is the first count past the range, since 4932 still reads below.
        EXPECT_THROW(ParseFloat("." + std::string(nines, '9'), kPointFormat), ConversionError) << nines;
        EXPECT_THROW(ParseFloat("-0." + std::string(nines, '9') + "e3", kPointFormat), ConversionError) << nines;
    }
    // 4,932 nines stay below the largest extended value (about 1.19E4932).
    EXPECT_GT(ParseFloat("." + std::string(4932, '9'), kPointFormat), 0.99L);
    // Trailing zeros in the integer part, cancelled by the exponent, give exactly 1.
    EXPECT_EQ(ParseFloat("1" + std::string(27, '0') + "e-27", kPointFormat), 1);
}

TEST(ParseFloat, AcceptsValuesUpToTheExtendedRange)
{
    // Large values are not exact, so only their closeness is checked. 1.1E4932 lies under the
    // largest value and reads, and 1E500 reads the same with or without a leading exponent zero.
    EXPECT_GT(ParseFloat("1E600", kPointFormat), 9.99E599L);
    EXPECT_LT(ParseFloat("1E600", kPointFormat), 1.01E600L);
    EXPECT_GT(ParseFloat("1E4000", kPointFormat), 9.99E3999L);
    EXPECT_GT(ParseFloat("1.1E4932", kPointFormat), 1E4932L);
    EXPECT_GT(ParseFloat("1E500", kPointFormat), 9.99E499L);
    EXPECT_GT(ParseFloat("1E0500", kPointFormat), 9.99E499L);
}

// Up to 19 digits and at most 27 places, the digits are gathered exactly and
// divided once by an exact power of ten: the result is the correctly rounded
// value, which the C library's strtold (C locale, to nearest) also gives.
TEST(ParseFloat, ShortTextsAreCorrectlyRounded)
{
    // A fixed-seed 64-bit linear congruential generator makes the 20000 texts the same on every
    // run. Only the top 31 bits are used because the low bits of such a generator repeat quickly.
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 33;
    };
    for (int i = 0; i < 20000; ++i) {
        const int digitCount = 1 + int(next() % 19);
        std::string digits;
        for (int d = 0; d < digitCount; ++d)
            digits += char('0' + next() % 10);
        // With places at or above the digit count, the text is "0." plus padding zeros plus the
        // digits, e.g. "123" at 5 places is "0.00123". With fewer places the point goes inside, so
        // 2 places give "1.23", and 0 places leave the digits alone.
        const int places = int(next() % 28);
        std::string text = places > 0 ? "0." + std::string(std::size_t(std::max(0, places - digitCount)), '0')
                                      : std::string();
        if (places > 0 && places < digitCount)
            text = digits.substr(0, std::size_t(digitCount - places)) + "." + digits.substr(std::size_t(digitCount - places));
        else
            text += digits;
        // ASSERT stops at the first mismatch so one bad rounding cannot produce up to 20000
        // failures. strtold reads '.' as the radix only in the C locale, which this comparison
        // assumes.
        ASSERT_EQ(ParseFloat(text, kPointFormat), std::strtold(text.c_str(), nullptr)) << text;
    }
}

class ParseFloatRefuses : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseFloatRefuses, WithTheTextInTheMessage)
{
    const std::string &text = GetParam();
    try {
        ParseFloat(text, kPointFormat);
        ADD_FAILURE() << "accepted \"" << text << '"';
    } catch (const ConversionError &error) {
        // The message quotes the whole text as given, spaces included.
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid floating point value");
    }
}

// Tabs are not spaces, ',' is not a separator under the point format, and hex, inf and nan are
// refused. The exponent stops at 500, so in "1E5000" the fourth digit is left over, while "2E4932"
// and "1E4933" are complete but too large.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFloatRefuses,
    ::testing::Values("", " ", "+", "-", "E5", "1,5", "1 000", "1\t", "\t1", "1.5.", "0x10",
                      "1E5000", "1E09999", "2E4932", "1E4933", "+-1", "--1", "1e5e", "12,5,3",
                      " 1,5 ", "1e+-5", "abc", "1E5.", "5 e1", "inf", "nan"));

TEST(ParseFloat, RefusesAnEmbeddedNul)
{
    // The NUL lies inside the std::string's length, so the reader must look past it and refuse it
    // rather than end the number there.
    EXPECT_THROW(ParseFloat(std::string("1\0", 2), kPointFormat), ConversionError);
}

// The key filters take "." or "," as the decimal separator exactly when a
// number written with it reads.
TEST(ParseFloat, KeyFilterTestAgreesWithTheReading)
{
    // With three separators, one of them neither '.' nor ',', and both keys, "1.1" and "1,1" must
    // read exactly when IsDecimalSeparator accepts the key.
    for (const char separator : {'.', ',', '\''}) {
        const NumberFormat format{separator, ' '};
        for (const char key : {'.', ','}) {
            const std::string probe = std::string("1") + key + "1";
            EXPECT_EQ(IsDecimalSeparator(key, format),
                      TryParseFloat(probe, format).value.has_value())
                << probe << " with '" << separator << '\'';
        }
    }
}

// TryParseFloat reads as ParseFloat does and gives the reason instead of
// throwing; ParseFloat's message is FloatRefusalText of the text.
struct ReadingCase {
    const char *text;
    FloatRefusal refusal;
};

void PrintTo(const ReadingCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class TryParseFloatTable : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(TryParseFloatTable, GivesTheValueOrTheReason)
{
    const ReadingCase &c = GetParam();
    const FloatReading reading = TryParseFloat(c.text, kPointFormat);
    EXPECT_EQ(reading.refusal, c.refusal);
    // A value is present exactly when the refusal is None.
    EXPECT_EQ(reading.value.has_value(), c.refusal == FloatRefusal::None);
    if (reading.value) {
        // Accepted texts must give the same value through both functions, and refused ones the
        // same message FloatRefusalText builds.
        EXPECT_EQ(*reading.value, ParseFloat(c.text, kPointFormat));
        return;
    }
    try {
        ParseFloat(c.text, kPointFormat);
        ADD_FAILURE() << "ParseFloat accepted it";
    } catch (const ConversionError &error) {
        EXPECT_EQ(std::string(error.what()), FloatRefusalText(c.text));
    }
}

// No digits at all is NoDigits, a full number followed by anything is TrailingText, and a complete
// number past the largest value is OutOfRange. "1E5000" is TrailingText because its exponent
// stopped at 500, while "1E4932" still fits.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryParseFloatTable,
    ::testing::Values(ReadingCase{" 12.5 ", FloatRefusal::None}, ReadingCase{".", FloatRefusal::None},
                      ReadingCase{"1E4932", FloatRefusal::None},
                      ReadingCase{"", FloatRefusal::NoDigits}, ReadingCase{"+", FloatRefusal::NoDigits},
                      ReadingCase{"E5", FloatRefusal::NoDigits},
                      ReadingCase{"1,5", FloatRefusal::TrailingText},
                      ReadingCase{"1 000", FloatRefusal::TrailingText},
                      ReadingCase{"1E5000", FloatRefusal::TrailingText},
                      ReadingCase{"2E4932", FloatRefusal::OutOfRange},
                      ReadingCase{"1E4933", FloatRefusal::OutOfRange}));

TEST(ParseFloat, CommaSeparator)
{
    EXPECT_EQ(ParseFloat("1,5", kCommaFormat), 1.5L);
    EXPECT_EQ(ParseFloat(" -12,25e1 ", kCommaFormat), -122.5L);
    EXPECT_EQ(ParseFloat(",", kCommaFormat), 0);
    EXPECT_THROW(ParseFloat("1.5", kCommaFormat), ConversionError);
    // A space inside the number is refused under the comma format too.
    EXPECT_THROW(ParseFloat("1 000,5", kCommaFormat), ConversionError);
}

// The separator given as an argument is the only one read: the C
// library's radix is the other one.
struct SeparatorCase {
    const char *text;
    char separator;
    Extended expected;
};

void PrintTo(const SeparatorCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" with '" << c.separator << '\'';
}

class ParseFloatWithSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(ParseFloatWithSeparator, ReadsOnlyTheGivenSeparator)
{
    const SeparatorCase &c = GetParam();
    // The guard makes the other separator the C library's radix for the whole body.
    const test::ScopedOtherSeparator other(c.separator);
    EXPECT_EQ(ParseFloat(c.text, NumberFormatWith(c.separator)), c.expected);

    // The same text with the other separator is refused, message and all.
    std::string swapped = c.text;
    // Every separator character becomes the other one. A text with none, such as "1E4", is
    // unchanged and its refusal check is skipped.
    std::replace(swapped.begin(), swapped.end(), c.separator, c.separator == '.' ? ',' : '.');
    if (swapped != c.text) {
        try {
            ParseFloat(swapped, NumberFormatWith(c.separator));
            ADD_FAILURE() << "accepted \"" << swapped << '"';
        } catch (const ConversionError &error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + swapped + "' is not a valid floating point value");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothSeparators, ParseFloatWithSeparator,
    ::testing::Values(SeparatorCase{" 12.5 ", '.', 12.5L}, SeparatorCase{" 12,5 ", ',', 12.5L},
                      SeparatorCase{"-0.5e1", '.', -5}, SeparatorCase{"-0,5e1", ',', -5},
                      SeparatorCase{".", '.', 0}, SeparatorCase{",", ',', 0},
                      SeparatorCase{"6.55957", '.', 6.55957L},
                      SeparatorCase{"6,55957", ',', 6.55957L},
                      SeparatorCase{"152449,017237410379", ',', 152449.017237410379L},
                      SeparatorCase{"1E4", ',', 10000}));

struct IntCase {
    const char *text;
    std::int32_t expected;
};

void PrintTo(const IntCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class ParseIntAccepts : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntAccepts, GivesTheValue)
{
    EXPECT_EQ(ParseInt(GetParam().text), GetParam().expected);
}

// Hex after '$' is read as 32 bits and taken as signed, so $FFFFFFFF is -1 and $80000000 is
// INT32_MIN. Leading hex zeros do not count, so $0FFFFFFFF is still -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIntAccepts,
    ::testing::Values(IntCase{" 7", 7}, IntCase{"+7", 7}, IntCase{"-7", -7}, IntCase{"$1F", 31},
                      IntCase{"$1f", 31}, IntCase{"  $10", 16}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"$FFFFFFFF", -1},
                      IntCase{"$80000000", INT32_MIN}, IntCase{"$0FFFFFFFF", -1},
                      IntCase{"-0", 0}, IntCase{"000123", 123}, IntCase{"12", 12}));

class ParseIntRefuses : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseIntRefuses, WithTheTextInTheMessage)
{
    const std::string &text = GetParam();
    try {
        ParseInt(text);
        ADD_FAILURE() << "accepted \"" << text << '"';
    } catch (const ConversionError &error) {
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// A sign before '$', a space after the number, a tab before it, and decimal values outside the
// int32 range are all refused, as is a ninth significant hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIntRefuses,
    ::testing::Values("2147483648", "-2147483649", "21474836470", "7 ", "", " ", "1.5", "-$1",
                      "+$1", "$", "$-1", "$G", "$100000000", "0x10", "+", "-", "1e3", "\t7",
                      "- 7", "99999999999"));

TEST(ParseInt, OneCharacterTextIsValidExactlyForDigits)
{
    // Every byte value is tried, NUL and those above 127 included: only the ten digit characters
    // read, each as its own value.
    for (int code = 0; code < 256; ++code) {
        const std::string text(1, char(code));
        if (code >= '0' && code <= '9')
            EXPECT_EQ(ParseInt(text), code - '0');
        else
            EXPECT_THROW(ParseInt(text), ConversionError) << "code " << code;
    }
}

} // namespace
} // namespace convtaux
