/*
 * Runs the built convtaux-cli as a child process with chosen arguments, standard input and locale
 * variables, then checks its exit status, standard output and error text. Two parameterised suites
 * cover arguments that convert and arguments that are refused, and PrintTo shows each case as its
 * argument list. Single tests cover the help, the listing, batches on standard input, the locale's
 * decimal separator, legal mode, read errors and control bytes in messages. Expected error text is
 * built with the program's own message functions, so the tests fix which message appears and
 * where. Status 0 means success, 1 a refused amount, line or read, and 2 a usage error that also
 * prints the usage text.
 */
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/program_runner.h"
#include "tools/cli/french_messages.h"

namespace convtaux {
namespace {

using namespace cli;

using Locale = std::vector<std::pair<std::string, std::string>>;

// The C locale makes "." the decimal separator, for amounts read and results written.
const Locale kC = {{"LC_ALL", "C"}};
// A locale whose decimal separator is ",", as the SeparatorFollowsTheLocale and legal-mode cases
// show.
const Locale kGerman = {{"LC_ALL", "de_DE.UTF-8"}};

// By default there is no standard input and the C locale, so most cases depend only on their
// arguments.
test::ProgramResult Cli(const std::vector<std::string> &arguments, const std::string &input = "",
                        const Locale &locale = kC)
{
    return test::RunProgram(CONVTAUX_CLI_PATH, arguments, input, locale);
}

// The first line of the usage text.
const std::string kUsageStart = UsageText().substr(0, UsageText().find('\n') + 1);

// Arguments are passed as they stand, in their order. Output is the whole of standard output,
// closing line feed included.
struct ConversionCase {
    std::vector<std::string> arguments;
    const char *output;
};

// Google Test calls this to name a failing case by its arguments joined with spaces, instead of
// dumping the struct's bytes.
void PrintTo(const ConversionCase &c, std::ostream *os)
{
    for (const auto &argument : c.arguments)
        *os << argument << ' ';
}

class CliConverts : public ::testing::TestWithParam<ConversionCase> {};

// A successful conversion prints only the result line, and writes nothing to standard error.
TEST_P(CliConverts, PrintsTheAmountAlone)
{
    const auto result = Cli(GetParam().arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, GetParam().output);
    EXPECT_EQ(result.errors, "");
}

// Codes are matched in either case, options may follow the amount ("1E3 ITL EUR -n 5"), and large
// results switch to exponent form: 10000000 FRF gives 1.52449E6, and with -n 0, 1000000 FRF gives
// 1.524E5. With -n 12, 1 EUR FRF prints 6.559569999998 rather than the rate itself.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliConverts,
    ::testing::Values(ConversionCase{{"100000", "FRF"}, "15244.90\n"},
                      ConversionCase{{"1", "frf"}, "0.15\n"},
                      ConversionCase{{"10000000", "FRF", "EUR"}, "1.52449E6\n"},
                      ConversionCase{{"-n", "0", "1000000", "FRF"}, "1.524E5\n"},
                      ConversionCase{{"-n", "12", "1000000", "FRF"}, "152449.017237465700\n"},
                      ConversionCase{{"-n", "12", "1", "EUR", "FRF"}, "6.559569999998\n"},
                      ConversionCase{{"1", "EUR", "FRF"}, "6.56\n"},
                      ConversionCase{{"-n", "3", "1", "FRF", "dem"}, "0.298\n"},
                      ConversionCase{{"-n", "3", "1", "FRF", "FRF"}, "1.000\n"},
                      ConversionCase{{"-2.5", "eur"}, "-2.50\n"},
                      ConversionCase{{"1E3", "ITL", "EUR", "-n", "5"}, "0.51646\n"},
                      // The later currencies, through their stored 6-byte rates.
                      ConversionCase{{"1", "EUR", "GRD"}, "340.75\n"},
                      ConversionCase{{"-n", "12", "1", "EUR", "bgn"}, "1.955830000001\n"},
                      ConversionCase{{"-n", "12", "1", "EUR", "DEM"}, "1.955830000001\n"},
                      ConversionCase{{"-.5", "EUR"}, "-0.50\n"},
                      ConversionCase{{"--separator", ",", "1,5", "EUR", "FRF"}, "9,84\n"},
                      ConversionCase{{"--version"}, "convtaux-cli 2.0\n"}));

// Status is the expected exit code. errorsStart is a prefix of standard error. Usage says whether
// the usage text's first line must appear in it.
struct FailureCase {
    std::vector<std::string> arguments;
    int status;
    std::string errorsStart;
    bool usage;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    for (const auto &argument : c.arguments)
        *os << argument << ' ';
}

class CliRefuses : public ::testing::TestWithParam<FailureCase> {};

// Only the start of standard error is compared, so the usage text that may follow is checked by
// presence alone. Standard output must stay empty on every refusal.
TEST_P(CliRefuses, WithStatusAndMessage)
{
    const FailureCase &c = GetParam();
    const auto result = Cli(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors.substr(0, c.errorsStart.size()), c.errorsStart);
    EXPECT_EQ(result.errors.find(kUsageStart) != std::string::npos, c.usage) << result.errors;
}

// Refused amounts and arithmetic faults exit with 1 and no usage text. Unknown codes, bad options
// and out-of-range values exit with 2 and print the usage. In the C locale "1,5" is refused
// because "," is not the separator. Decimals must lie in 0 to 12 and triangulation in 3 to 30.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliRefuses,
    ::testing::Values(
        FailureCase{{"abc", "FRF"}, 1, ErrorLine(AmountRefusal("abc")), false},
        FailureCase{{"1,5", "FRF"}, 1, ErrorLine(AmountRefusal("1,5")), false},
        FailureCase{{"1E4932", "EUR", "ITL"}, 1, ErrorLine(ArithmeticFailure(ArithmeticFault::Overflow)),
                    false},
        FailureCase{{"1", "XYZ"}, 2, UsageFailure(UnknownCurrency("XYZ")), true},
        FailureCase{{"-n", "13", "1", "FRF"}, 2, UsageFailure(InvalidDecimals("13", 0, 12)), true},
        FailureCase{{"1"}, 2, UsageFailure(MissingSourceCurrencyAfter("1")), true},
        FailureCase{{"-n"}, 2, UsageFailure(OptionNeedsValue("-n")), true},
        FailureCase{{"1", "FRF", "EUR", "DEM"}, 2, UsageFailure(TooManyArguments("DEM")), true},
        FailureCase{{"--bogus"}, 2, UsageFailure(UnknownOption("--bogus")), true},
        FailureCase{{"--csv=x", "1", "FRF"}, 2, UsageFailure(FlagTakesNoValue("--csv", "--csv=x")), true},
        FailureCase{{"--list=1"}, 2, UsageFailure(FlagTakesNoValue("--list", "--list=1")), true},
        // Digits that overflowed are refused even when the places would
        // scale them back to zero.
        FailureCase{{"." + std::string(5120, '9'), "FRF"}, 1,
                    ErrorLine(AmountRefusal("." + std::string(5120, '9'))), false},
        FailureCase{{"--legal", "--triangulation", "2", "1", "DEM", "FRF"}, 2,
                    UsageFailure(InvalidTriangulation("2", 3, 30)), true},
        FailureCase{{"--legal", "1234567890123456789012345678901", "FRF"}, 1,
                    ErrorLine(AmountBeyondLimit(AmountLimit::SignificantDigits,
                                                "1234567890123456789012345678901")),
                    false},
        FailureCase{{"--legal", "1E30", "FRF"}, 1,
                    ErrorLine(AmountBeyondLimit(AmountLimit::IntegerDigits, "1E30")), false}));

// The help goes to standard output with status 0, not to standard error as the usage does on a
// refusal.
TEST(Cli, HelpPrintsTheUsage)
{
    const auto result = Cli({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.substr(0, kUsageStart.size()), kUsageStart);
    EXPECT_NE(result.output.find("-n N"), std::string::npos);
    EXPECT_EQ(result.errors, "");
}

// One line per currency in aligned columns: code, name, official rate,
// legal decimals.  Every byte of the listing is checked by
// tools_cli_output_corpus_test.
TEST(Cli, ListPrintsTheTable)
{
    // Each line must hold at least 38 characters, have two spaces after the three-letter code, and
    // a space just before the last character, the one-digit decimal count. The euro never appears,
    // and there are more than 11 lines.
    const auto result = Cli({"--list"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    const std::string &out = result.output;
    EXPECT_EQ(out.substr(0, 39), "FRF  Francs FRANCAIS      6.55957    2\n");
    EXPECT_NE(out.find("\nLUF  Francs LUXEMBOURG    40.3399    0\n"), std::string::npos);
    EXPECT_NE(out.find("\nGRD  Drachme GRECQUE      340.750    2\n"), std::string::npos);
    EXPECT_EQ(out.find("EUR"), std::string::npos);
    std::size_t lines = 0;
    // The ASSERT requires every line, the last one included, to end with a line feed.
    for (std::size_t start = 0; start < out.size(); ++lines) {
        const std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_GE(end - start, 38u) << out.substr(start, end - start);
        EXPECT_EQ(out.substr(start + 3, 2), "  ");
        EXPECT_EQ(out[end - 2], ' ');
        start = end + 1;
    }
    EXPECT_GT(lines, 11u);
}

// Each input line gives exactly one output line, empty when the line fails or is blank, and the
// failures go to standard error with their line numbers. The blank third line is empty output with
// no error. Tabs, surrounding spaces and "\r" are tolerated ("  -5\tEUR  \r" gives -5.00), and the
// last line is converted without a line feed. A single failure makes the status 1, yet every line
// is still processed.
TEST(Cli, MixedBatchGivesOneLinePerLine)
{
    const std::string input = "1 FRF\n"
                              "abc FRF\n"
                              "\n"
                              "1 XYZ\n"
                              "10000000 frf\n"
                              "1E4932 EUR ITL\n"
                              "1 FRF DEM EUR\n"
                              "5\n"
                              "  -5\tEUR  \r\n"
                              "100 dem frf";  // no line feed at the end
    const auto result = Cli({}, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "0.15\n\n\n\n1.52449E6\n\n\n\n-5.00\n335.39\n");
    EXPECT_EQ(result.errors,
              LineFailure(2, AmountRefusal("abc")) + LineFailure(4, UnknownCurrency("XYZ"))
                  + LineFailure(6, ArithmeticFailure(ArithmeticFault::Overflow))
                  + LineFailure(7, kTooManyFields) + LineFailure(8, kMissingSourceCurrency));
}

// The -n option applies to each line of the batch. Empty input is no error: status 0 and no
// output.
TEST(Cli, GoodBatchExitsWithZero)
{
    const auto result = Cli({"-n", "12"}, "1000000 FRF\n1000 FRF\n1 FRF\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "152449.017237465700\n152.449017237466\n0.152449017237\n");
    EXPECT_EQ(result.errors, "");

    const auto empty = Cli({}, "");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.output, "");
}

// A bad option stops the batch before any line is read: status 2 and no output, not one empty line
// per input line.
TEST(Cli, BatchWithBadDecimalsIsAUsageError)
{
    const auto result = Cli({"-n", "x"}, "1 FRF\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "");
}

// LC_ALL, LANG and LC_NUMERIC each choose the separator. Under German "1.5" is refused. Under LANG
// French the second line fails and leaves an empty output line, and --list writes its rates with
// ",".
TEST(Cli, SeparatorFollowsTheLocale)
{
    auto result = Cli({"1,5", "EUR", "FRF"}, "", kGerman);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "9,84\n");

    result = Cli({"1.5", "EUR", "FRF"}, "", kGerman);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, ErrorLine(AmountRefusal("1.5")));

    result = Cli({}, "100000 FRF\n1.5 EUR\n", {{"LANG", "fr_FR.UTF-8"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "15244,90\n\n");

    result = Cli({"--list"}, "", {{"LC_NUMERIC", "de_DE.UTF-8"}});
    EXPECT_EQ(result.output.substr(0, 33), "FRF  Francs FRANCAIS      6,55957");
}

// The regulation's figures, through the real program in one batch: each
// line's expected text was worked out apart (office suites, the regulation's
// examples, exact hand division).
TEST(Cli, LegalModeGivesTheRegulationFigures)
{
    // Here 1.005 EUR gives 1.01 and -1.005 gives -1.01, so halves round away from zero. Lire keep
    // no decimals: 150 EUR ITL gives 290441 and 1234.5 ITL ITL gives 1235.
    const std::string input = "1000000 FRF\n"
                              "500 EUR FRF\n"
                              "100 DEM FRF\n"
                              "1 DEM ITL\n"
                              "150 EUR ITL\n"
                              "-150 EUR ITL\n"
                              "0.02 EUR GRD\n"
                              "1500 EUR DEM\n"
                              "1 EUR PTE\n"
                              "90405239.32 EUR ATS\n"
                              "123456789012345678.90 FRF\n"
                              "1.005 EUR\n"
                              "-1.005 EUR EUR\n"
                              "1234.5 ITL ITL\n";
    auto result = Cli({"--legal"}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "152449.02\n3279.79\n335.39\n990\n290441\n-290441\n6.82\n"
                             "2933.75\n200.48\n1244003214.61\n18820866156218422.69\n1.01\n"
                             "-1.01\n1235\n");

    // The euro amount rounded to 3 decimals changes only national -> national.
    result = Cli({"--legal", "--triangulation", "3"}, "100 DEM FRF\n1 DEM ITL\n1000000 FRF\n500 EUR FRF\n");
    // Three euro decimals turn 100 DEM FRF from 335.39 into 335.38 and 1 DEM ITL from 990 into
    // 989. The FRF-to-euro and euro-to-FRF lines keep their figures.
    EXPECT_EQ(result.output, "335.38\n989\n152449.02\n3279.79\n");

    // -n asks for other decimals; the user's separator, or the one forced.
    result = Cli({"--legal", "-n", "12", "1", "FRF"});
    EXPECT_EQ(result.output, "0.152449017237\n");
    result = Cli({"--legal", "0,02", "EUR", "GRD"}, "", kGerman);
    EXPECT_EQ(result.output, "6,82\n");
    result = Cli({"--legal", "--separator", ".", "0.02", "EUR", "GRD"}, "", kGerman);
    EXPECT_EQ(result.output, "6.82\n");
}

// "/" as standard input makes the read fail with EISDIR. An empty path gives a read that fails
// with EBADF. Both exit with 1.
TEST(Cli, ReadErrorOnStandardInputFails)
{
    auto result = test::RunProgramOn(CONVTAUX_CLI_PATH, {}, "/", kC);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, UnreadableInput({}, SystemErrorText(EISDIR)));

    result = test::RunProgramOn(CONVTAUX_CLI_PATH, {}, "", kC);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, UnreadableInput({}, SystemErrorText(EBADF)));
}

TEST(Cli, MessagesShowControlBytesEscaped)
{
    // Building the strings with explicit lengths, 8 and 7 bytes, keeps the NUL bytes that a plain
    // literal would end at. The third line is still converted, after the two failures.
    const std::string input = std::string("1\0" "5 FRF\n", 8) + std::string("1 F\0RF\n", 7) + "2 EUR\n";
    const auto result = Cli({}, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "\n\n2.00\n");
    EXPECT_EQ(result.errors,
              LineFailure(1, AmountRefusal(std::string("1\0" "5", 3)))
                  + LineFailure(2, UnknownCurrency(std::string("F\0RF", 4))));
    // The table shows them so: nothing after the NUL is lost.
    EXPECT_NE(result.errors.find("\\x005"), std::string::npos);
}

} // namespace
} // namespace convtaux
