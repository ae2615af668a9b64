#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "converter/currency_table.h"
#include "tests/converter/scoped_separators.h"
#include "tools/cli/cli_arguments.h"
#include "tools/cli/line_batch.h"

namespace convtaux::cli {
namespace {

using Action = CliOptions::Action;

constexpr CurrencyCode kFrf = 0;
constexpr CurrencyCode kDem = 2;
constexpr CurrencyCode kFim = 10;

struct ArgumentsCase {
    std::vector<std::string_view> arguments;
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
    const CliOptions options = ParseArguments(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.decimals, c.decimals);
    if (c.action == Action::Convert) {
        EXPECT_EQ(options.amount, c.amount);
        EXPECT_EQ(options.from, c.from);
        EXPECT_EQ(options.to, c.to);
    }
}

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
        ArgumentsCase{{"1", "XYZ", "-h"}, Action::Help, 2, "", kEuro, kEuro}));

struct RefusalCase {
    std::vector<std::string_view> arguments;
    const char *message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.message; }

class ParseArgumentsRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ParseArgumentsRefuses, WithAFrenchMessage)
{
    try {
        ParseArguments(GetParam().arguments);
        ADD_FAILURE() << "accepted";
    } catch (const UsageError &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseArgumentsRefuses,
    ::testing::Values(
        RefusalCase{{"1", "XYZ"}, "devise inconnue : « XYZ »"},
        RefusalCase{{"1", "FRF", "EURO"}, "devise inconnue : « EURO »"},
        RefusalCase{{"1"}, "devise d'origine manquante après le montant « 1 »"},
        RefusalCase{{"1", "FRF", "EUR", "x"}, "trop d'arguments : « x »"},
        RefusalCase{{"-n"}, "l'option -n demande un nombre de décimales"},
        RefusalCase{{"-n", "13", "1", "FRF"}, "nombre de décimales invalide : « 13 » (de 0 à 12)"},
        RefusalCase{{"-n", "-1"}, "nombre de décimales invalide : « -1 » (de 0 à 12)"},
        RefusalCase{{"-n", ""}, "nombre de décimales invalide : «  » (de 0 à 12)"},
        RefusalCase{{"-nx"}, "nombre de décimales invalide : « x » (de 0 à 12)"},
        RefusalCase{{"-n", "012"}, "nombre de décimales invalide : « 012 » (de 0 à 12)"},
        RefusalCase{{"--bogus"}, "option inconnue : « --bogus »"},
        RefusalCase{{"-x", "1", "FRF"}, "option inconnue : « -x »"}));

class ConvertLineTest : public ::testing::Test {
protected:
    void SetUp() override { FillCurrencyTable(); }
    test::ScopedSeparators separators_{'.', ','};
};

TEST_F(ConvertLineTest, FieldsSeparatedByBlanks)
{
    EXPECT_EQ(ConvertLine("100000 FRF", 2), "15244.90");
    EXPECT_EQ(ConvertLine("  1\tfrf\tdem  \r", 3), "0.298");
    EXPECT_EQ(ConvertLine("1 EUR FRF", 12), "6.559569999998");
    EXPECT_EQ(ConvertLine("", 2), "");
    EXPECT_EQ(ConvertLine(" \t\r", 2), "");
}

TEST_F(ConvertLineTest, RefusesBadLines)
{
    EXPECT_THROW(ConvertLine("5", 2), LineError);
    EXPECT_THROW(ConvertLine("5 FRF EUR DEM", 2), LineError);
    EXPECT_THROW(ConvertLine("5 XYZ", 2), LineError);
    EXPECT_THROW(ConvertLine("5,5 FRF", 2), std::runtime_error);
}

} // namespace
} // namespace convtaux::cli
