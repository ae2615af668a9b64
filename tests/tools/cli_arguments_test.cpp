/*
 * Tests the command-line front end. ParseArguments turns an argument list into CliOptions (action,
 * decimals, amount, currencies, legal and CSV settings) or into a refusal, whose message must
 * equal the one built by the French message helpers. ConvertLine converts a single blank-separated
 * batch line. The cases are tables fed to parameterised suites, and PrintTo makes gtest show a row
 * by its arguments or its message.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tools/cli/cli_arguments.h"
#include "tools/cli/french_messages.h"
#include "tools/cli/line_batch.h"

namespace convtaux::cli {
namespace {

using Action = CliOptions::Action;

// Currency codes used in the cases; kEuro comes from the headers under test.
constexpr CurrencyCode kFrf = 0;
constexpr CurrencyCode kDem = 2;
constexpr CurrencyCode kFim = 10;
constexpr CurrencyCode kGrd = 11;
constexpr CurrencyCode kBgn = 20;

// The options read from `arguments`; a failure of the test when they are
// refused.
CliOptions Accepted(const std::vector<std::string_view> &arguments)
{
    // On a refusal it records a failure and returns default options, so the checks that follow run
    // on defaults instead of stopping.
    auto read = ParseArguments(arguments);
    if (!read) {
        ADD_FAILURE() << "refused: " << read.refusal().message;
        return {};
    }
    return *read;
}

struct ArgumentsCase {
    std::vector<std::string_view> arguments;
    // from, to and amount are checked only for Convert; other actions leave them at their
    // defaults.
    Action action;
    int decimals;
    std::string amount;
    CurrencyCode from;
    CurrencyCode to;
};

void PrintTo(const ArgumentsCase &c, std::ostream *os)
{
    for (const auto argument : c.arguments)
        *os << '"' << argument << "\" ";
}

class ParseArgumentsAccepts : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArgumentsAccepts, ReadsTheRequest)
{
    const ArgumentsCase &c = GetParam();
    const CliOptions options = Accepted(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.rules.windowDecimals, c.decimals);
    if (c.action == Action::Convert) {
        EXPECT_EQ(options.amount, c.amount);
        EXPECT_EQ(options.from, c.from);
        EXPECT_EQ(options.to, c.to);
    }
}

// Options may come before, after or among the positional arguments, and -n takes its value
// separately or joined. Currency names ignore case, and the target defaults to kEuro. An amount
// starting with '-' and then a digit, ',' or '.' counts as positional, while -- lets any text
// through. No arguments, or only -n, mean batch. Help wins over an unknown option or currency
// wherever it appears, and a repeated -n keeps its last value.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseArgumentsAccepts,
    ::testing::Values(
        ArgumentsCase{{"100", "FRF"}, Action::Convert, 2, "100", kFrf, kEuro},
        ArgumentsCase{{"-n", "3", "100", "frf", "Dem"}, Action::Convert, 3, "100", kFrf, kDem},
        ArgumentsCase{{"100", "EUR", "fim", "-n", "0"}, Action::Convert, 0, "100", kEuro, kFim},
        ArgumentsCase{{"-n12", "-2.5", "EUR"}, Action::Convert, 12, "-2.5", kEuro, kEuro},
        ArgumentsCase{{"-,5", "FRF"}, Action::Convert, 2, "-,5", kFrf, kEuro},
        ArgumentsCase{{"--", "-abc", "FRF"}, Action::Convert, 2, "-abc", kFrf, kEuro},
        ArgumentsCase{{" 12 ", "FRF"}, Action::Convert, 2, " 12 ", kFrf, kEuro},
        ArgumentsCase{{}, Action::Batch, 2, "", kEuro, kEuro},
        ArgumentsCase{{"-n", "7"}, Action::Batch, 7, "", kEuro, kEuro},
        ArgumentsCase{{"--list"}, Action::List, 2, "", kEuro, kEuro},
        ArgumentsCase{{"--help", "--bogus"}, Action::Help, 2, "", kEuro, kEuro},
        ArgumentsCase{{"1", "XYZ", "-h"}, Action::Help, 2, "", kEuro, kEuro},
        ArgumentsCase{{"--bogus", "--help"}, Action::Help, 2, "", kEuro, kEuro},
        ArgumentsCase{{"--version"}, Action::Version, 2, "", kEuro, kEuro},
        ArgumentsCase{{"-n", "3", "-n", "5", "1", "GRD", "bgn"}, Action::Convert, 5, "1", kGrd, kBgn},
        ArgumentsCase{{"-.5", "EUR"}, Action::Convert, 2, "-.5", kEuro, kEuro},
        ArgumentsCase{{"--legal", "-n", "4", "1", "FRF"}, Action::Convert, 4, "1", kFrf, kEuro},
        ArgumentsCase{{"--", "-h", "FRF"}, Action::Convert, 2, "-h", kFrf, kEuro}));

struct RefusalCase {
    std::vector<std::string_view> arguments;
    std::string message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.message; }

class ParseArgumentsRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ParseArgumentsRefuses, WithAFrenchMessage)
{
    const auto read = ParseArguments(GetParam().arguments);
    // read converts to false on a refusal, and refusal() then holds the message.
    ASSERT_FALSE(read) << "accepted";
    EXPECT_EQ(read.refusal().message, GetParam().message);
}

// Decimals must be 0 to 12, written without a leading zero, and triangulation must be 3 to 30 and
// given with --legal. --field needs --csv, and --csv needs both --from and --field. Columns must
// be positive and not empty. A flag written as --flag=value is refused in a message that names
// both the flag and the whole argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseArgumentsRefuses,
    ::testing::Values(
        RefusalCase{{"1", "XYZ"}, UnknownCurrency("XYZ")},
        RefusalCase{{"1", "FRF", "EURO"}, UnknownCurrency("EURO")},
        RefusalCase{{"1"}, MissingSourceCurrencyAfter("1")},
        RefusalCase{{"1", "FRF", "EUR", "x"}, TooManyArguments("x")},
        RefusalCase{{"-n"}, OptionNeedsValue("-n")},
        RefusalCase{{"-n", "13", "1", "FRF"}, InvalidDecimals("13", 0, 12)},
        RefusalCase{{"-n", "-1"}, InvalidDecimals("-1", 0, 12)},
        RefusalCase{{"-n", ""}, InvalidDecimals("", 0, 12)},
        RefusalCase{{"-nx"}, InvalidDecimals("x", 0, 12)},
        RefusalCase{{"-n", "012"}, InvalidDecimals("012", 0, 12)},
        RefusalCase{{"--bogus"}, UnknownOption("--bogus")},
        RefusalCase{{"-x", "1", "FRF"}, UnknownOption("-x")},
        RefusalCase{{"--triangulation", "3", "1", "DEM", "FRF"},
                    std::string(kTriangulationNeedsLegal)},
        RefusalCase{{"--legal", "--triangulation", "2", "1", "DEM", "FRF"},
                    InvalidTriangulation("2", 3, 30)},
        RefusalCase{{"--legal", "--triangulation", "31"},
                    InvalidTriangulation("31", 3, 30)},
        RefusalCase{{"--legal", "--triangulation"},
                    OptionNeedsValue("--triangulation")},
        RefusalCase{{"--separator", ";"}, InvalidSeparator(";")},
        RefusalCase{{"--field", "3"}, CsvOnlyOption("--field")},
        RefusalCase{{"--csv", "--field", "3"},
                    std::string(kCsvNeedsSourceCurrency)},
        RefusalCase{{"--csv", "--from", "FRF"},
                    std::string(kCsvNeedsColumns)},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2,0"},
                    InvalidColumn("0")},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2,,3"},
                    InvalidColumn("")},
        RefusalCase{{"--csv", "--from", "XYZ", "--field", "2"}, UnknownCurrency("XYZ")},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2", "--delimiter", "\""},
                    InvalidDelimiter("\"")},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2", "a.csv", "b.csv"},
                    TooManyArguments("b.csv")},
        RefusalCase{{"--from"}, OptionNeedsValue("--from")},
        RefusalCase{{"-n", "2", "--to"}, OptionNeedsValue("--to")},
        // A flag takes no value, whatever the value and the flag.
        RefusalCase{{"--list=1"}, FlagTakesNoValue("--list", "--list=1")},
        RefusalCase{{"--list", "--list=true"}, FlagTakesNoValue("--list", "--list=true")},
        RefusalCase{{"--legal=0", "1", "FRF"}, FlagTakesNoValue("--legal", "--legal=0")},
        RefusalCase{{"--version=1"}, FlagTakesNoValue("--version", "--version=1")},
        RefusalCase{{"--csv=x", "--from", "FRF", "--field", "2"}, FlagTakesNoValue("--csv", "--csv=x")}));

TEST(ParseArguments, LegalAndCsvOptions)
{
    // Triangulation is set while the legal rules' decimals stay unset (nullopt); --separator sets
    // options.separator.
    const std::vector<std::string_view> legal{"--legal", "--triangulation", "3", "--separator",
                                              ",", "100", "DEM", "FRF"};
    CliOptions options = Accepted(legal);
    EXPECT_TRUE(options.rules.legal);
    EXPECT_EQ(options.rules.legalRules.triangulation, 3);
    EXPECT_EQ(options.rules.legalRules.decimals, std::nullopt);
    EXPECT_EQ(options.separator, ',');

    // A repeated option keeps its last value; --field and --header keep all.
    const std::vector<std::string_view> csv{"--csv", "--from", "frf", "--to=ITL", "--delimiter", ",",
                                            "--to", "DEM", "--field", "3", "--field=1,5", "--header",
                                            "Montant", "--delimiter", ";", "comptes.csv"};
    // The later --to DEM overrides --to=ITL, and ';' overrides ','. The columns of --field 3 and
    // --field=1,5 are appended in order, with "1,5" split at the comma.
    options = Accepted(csv);
    EXPECT_EQ(options.action, Action::Csv);
    EXPECT_EQ(options.csv.from, kFrf);
    EXPECT_EQ(options.csv.to, kDem);
    EXPECT_EQ(options.csv.columns, (std::vector<int>{3, 1, 5}));
    EXPECT_EQ(options.csv.headers, std::vector<std::string>{"Montant"});
    EXPECT_EQ(options.csv.delimiter, ';');
    EXPECT_EQ(options.csvPath, "comptes.csv");

    // A file argument of '-' is stored as an empty csvPath; without --to the target is kEuro and
    // the delimiter ','.
    const std::vector<std::string_view> csvInput{"--csv", "--from", "FRF", "--field", "2", "-"};
    options = Accepted(csvInput);
    EXPECT_EQ(options.csv.to, kEuro);
    EXPECT_EQ(options.csv.delimiter, ',');
    EXPECT_EQ(options.csvPath, "");
}

class ConvertLineTest : public ::testing::Test {
protected:
    // Default rules, which give 2 window decimals as in the accepted cases above.
    ConversionRules window_;
    ConversionRules WithDecimals(int decimals)
    {
        ConversionRules rules;
        rules.windowDecimals = decimals;
        return rules;
    }
};

TEST_F(ConvertLineTest, FieldsSeparatedByBlanks)
{
    EXPECT_EQ(ConvertLine("100000 FRF", window_), "15244.90");
    // Leading and trailing blanks, tabs and a final carriage return are ignored, fields split on
    // any run of blanks, and currency names ignore case.
    EXPECT_EQ(ConvertLine("  1\tfrf\tdem  \r", WithDecimals(3)), "0.298");
    EXPECT_EQ(ConvertLine("1 EUR FRF", WithDecimals(12)), "6.559569999998");
    // An empty or blank-only line yields empty output, not an error.
    EXPECT_EQ(ConvertLine("", window_), "");
    EXPECT_EQ(ConvertLine(" \t\r", window_), "");
}

TEST_F(ConvertLineTest, RefusesBadLines)
{
    // Too few or too many fields and an unknown currency throw LineError. A comma amount, which
    // ParseArguments passes on as text ("-,5"), fails here with std::runtime_error or a type
    // derived from it.
    EXPECT_THROW(ConvertLine("5", window_), LineError);
    EXPECT_THROW(ConvertLine("5 FRF EUR DEM", window_), LineError);
    EXPECT_THROW(ConvertLine("5 XYZ", window_), LineError);
    EXPECT_THROW(ConvertLine("5,5 FRF", window_), std::runtime_error);
}

} // namespace
} // namespace convtaux::cli
