// The conversion rules without a window.  Expected texts are those the
// window shows for the same typing, worked out by hand from the stored
// six-byte rates (not from the code under test).
#include <gtest/gtest.h>

#include <string>

#include "converter/conversion_rules.h"
#include "converter/currency_table.h"
#include "converter/globale.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_parse.h"

namespace convtaux {
namespace {

// Stored rates: the six-byte reals nearest to the official rates.
constexpr Real48 kFranc{{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}};
constexpr Real48 kMark{{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}};
constexpr Real48 kLira{{0x8B, 0x0A, 0xD7, 0xA3, 0x08, 0x72}};
constexpr Real48 kIrishPound{{0x80, 0x82, 0x57, 0xCB, 0x9D, 0x49}};
constexpr Real48 kPeseta{{0x88, 0x60, 0xE5, 0xD0, 0x62, 0x26}};
constexpr Real48 kZero{};

// Rows of the currency table.
const CurrencyCode kFrf = *FindCurrency("FRF");
const CurrencyCode kDem = *FindCurrency("DEM");

// Amounts written with a point, or with a comma.
constexpr NumberFormat kPoint{'.', ','};
constexpr NumberFormat kComma{',', '.'};

// --- From one currency to another, shown as the amount fields show it. ---

struct ConversionCase {
    const char *amount;
    CurrencyCode from;
    CurrencyCode to;
    int decimals;
    const char *expected;
};

void PrintTo(const ConversionCase &c, std::ostream *out) { *out << c.amount << " -> " << c.expected; }

class ConvertTable : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertTable, ShowsTheWindowsText)
{
    const ConversionCase &c = GetParam();
    const Extended amount = ParseFloat(c.amount, kPoint);
    EXPECT_EQ(AmountText(ConvertThroughEuro(amount, c.from, c.to), c.decimals, kPoint), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ConversionRules, ConvertTable,
    ::testing::Values(
        // Francs to euros at 2 decimals (precision 6).
        ConversionCase{"1", kFrf, kEuro, 2, "0.15"},
        ConversionCase{"100000", kFrf, kEuro, 2, "15244.90"},       // six digits, then zeros
        ConversionCase{"1000000", kFrf, kEuro, 2, "152449.00"},
        ConversionCase{"10000000", kFrf, kEuro, 2, "1.52449E6"},    // seven integer digits
        // 12 decimals: the last digits come from the six-byte rate, not
        // from 6.55957 (which would give 152449.017237410400).
        ConversionCase{"1000000", kFrf, kEuro, 12, "152449.017237465700"},
        // Euros to francs.
        ConversionCase{"1", kEuro, kFrf, 2, "6.56"},
        // Francs to marks through the unrounded euros: 0.152 x 1.95583 would
        // give 0.297.
        ConversionCase{"1", kFrf, kDem, 3, "0.298"},
        ConversionCase{"1", kFrf, kEuro, 3, "0.152"},
        // The euro to the euro is the amount itself.
        ConversionCase{"12.345", kEuro, kEuro, 3, "12.345"},
        ConversionCase{"0", kFrf, kDem, 2, "0.00"}));

TEST(ConversionRules, AmountTextUsesTheFormatsSeparator)
{
    EXPECT_EQ(AmountText(ToEuros(100000, kFranc), 2, kComma), "15244,90");
    EXPECT_EQ(AmountText(FromEuros(1, kFranc), 0, kComma), "7");
}

TEST(ConversionRules, AZeroRateIsAnArithmeticErrorWithItsMessage)
{
    const struct {
        Extended amount;
        const char *message;
    } cases[] = {
        {1, "Floating point division by zero"},
        {0, "Invalid floating point operation"},
    };
    for (const auto &c : cases) {
        try {
            ToEuros(c.amount, kZero);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ArithmeticError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(FromEuros(5, kZero), 0);
}

// --- The rate field. ---

TEST(ConversionRules, RateTextHasFiveDecimalsAtPrecisionSeven)
{
    const struct {
        Real48 rate;
        const char *expected;
    } cases[] = {
        {kLira, "1936.27000"}, {kIrishPound, "0.78756"}, {kPeseta, "166.38600"},
        {kFranc, "6.55957"},   {kMark, "1.95583"},       {kZero, "0.00000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RateText(c.rate, kPoint), c.expected);
}

// --- The destination field. ---

TEST(ConversionRules, DestinationAmountOnlyOnceADestinationIsChosen)
{
    ConverterState state;
    SetStartValues(state);
    EXPECT_FALSE(DestinationAmount(ToEuros(1, state.FFTaux), state).has_value());

    state.DevDestTaux = kMark;
    const std::optional<Extended> marks = DestinationAmount(ToEuros(1, state.FFTaux), state);
    ASSERT_TRUE(marks.has_value());
    EXPECT_EQ(AmountText(*marks, 3, kPoint), "0.298");
}

// --- Applying a rate typed by the user. ---

struct ApplyCase {
    const char *rateText;
    bool accepted;
    Real48 storedRate;  // when accepted
};

void PrintTo(const ApplyCase &c, std::ostream *out) { *out << '"' << c.rateText << '"'; }

class ApplyRateTable : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyRateTable, StoresTheRateAndLabelOrNothing)
{
    const ApplyCase &c = GetParam();
    ConverterState state;
    SetStartValues(state);
    const ConverterState before = state;

    bool threw = false;
    try {
        ApplyRate(state, c.rateText, "Ma DEVISE", kPoint);
    } catch (const std::exception &) {
        threw = true;
    }
    EXPECT_EQ(threw, !c.accepted);
    if (c.accepted) {
        EXPECT_EQ(state.FFTaux, c.storedRate);
        EXPECT_EQ(state.LabelDevise, "Ma DEVISE");
        EXPECT_EQ(state.Modified, 1);
    } else {
        EXPECT_EQ(state.FFTaux, before.FFTaux);
        EXPECT_EQ(state.LabelDevise, before.LabelDevise);
        EXPECT_EQ(state.Modified, before.Modified);
    }
    EXPECT_EQ(state.DevDestTaux, before.DevDestTaux);  // never touched
}

INSTANTIATE_TEST_SUITE_P(
    ConversionRules, ApplyRateTable,
    ::testing::Values(ApplyCase{"1.95583", true, kMark},
                      ApplyCase{"1936.27", true, kLira},
                      ApplyCase{"0", true, kZero},                         // accepted; converting fails later
                      ApplyCase{"1e-40", true, kZero},                     // below 2^-128: stored as 0
                      ApplyCase{"abc", false, {}},                         // does not read
                      ApplyCase{"1,5", false, {}},                         // not the decimal separator
                      ApplyCase{"1e40", false, {}},                        // 2^127 and more: no room
                      ApplyCase{"", false, {}}));                          // nothing to read

TEST(ConversionRules, ApplyRateCutsTheLabelTo255Characters)
{
    ConverterState state;
    SetStartValues(state);
    ApplyRate(state, "2", std::string(300, 'x'), kPoint);
    EXPECT_EQ(state.LabelDevise, std::string(255, 'x'));
}

// --- Picking a destination currency. ---

TEST(ConversionRules, PickDestinationCopiesTheRowsRate)
{
    FillCurrencyTable();
    ConverterState state;
    SetStartValues(state);
    ASSERT_TRUE(PickDestination(state, 2, "Mark ALLEMAND"));
    EXPECT_EQ(state.DevDestTaux, kMark);
    EXPECT_EQ(state.LabelDevDest, "Mark ALLEMAND");
    EXPECT_EQ(state.Modified, 1);
    EXPECT_EQ(state.FFTaux, kFranc);  // the main currency stays
    EXPECT_EQ(kDestinationDecimals, 3);

    ASSERT_TRUE(PickDestination(state, 5, std::string(260, 'y')));
    EXPECT_EQ(state.DevDestTaux, kLira);
    EXPECT_EQ(state.LabelDevDest, std::string(255, 'y'));
}

TEST(ConversionRules, PickDestinationOutsideTheTableChangesNothing)
{
    FillCurrencyTable();
    for (const int row : {-1, 11, 1000}) {
        ConverterState state;
        SetStartValues(state);
        EXPECT_FALSE(PickDestination(state, row, "Nowhere")) << row;
        EXPECT_EQ(state.DevDestTaux, kZero);
        EXPECT_EQ(state.LabelDevDest, "DEVISE Destination");
        EXPECT_EQ(state.Modified, 0);
    }
}

} // namespace
} // namespace convtaux
