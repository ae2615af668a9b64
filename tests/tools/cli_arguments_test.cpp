#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tools/cli/cli_arguments.h"
#include "tools/cli/line_batch.h"

namespace convtaux::cli {
namespace {

using Action = CliOptions::Action;

constexpr CurrencyCode kFrf = 0;
constexpr CurrencyCode kDem = 2;
constexpr CurrencyCode kFim = 10;
constexpr CurrencyCode kGrd = 11;
constexpr CurrencyCode kBgn = 20;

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
    EXPECT_EQ(options.rules.windowDecimals, c.decimals);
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
        ArgumentsCase{{"1", "XYZ", "-h"}, Action::Help, 2, "", kEuro, kEuro},
        ArgumentsCase{{"--bogus", "--help"}, Action::Help, 2, "", kEuro, kEuro},
        ArgumentsCase{{"--version"}, Action::Version, 2, "", kEuro, kEuro},
        ArgumentsCase{{"-n", "3", "-n", "5", "1", "GRD", "bgn"}, Action::Convert, 5, "1", kGrd, kBgn},
        ArgumentsCase{{"-.5", "EUR"}, Action::Convert, 2, "-.5", kEuro, kEuro},
        ArgumentsCase{{"--legal", "-n", "4", "1", "FRF"}, Action::Convert, 4, "1", kFrf, kEuro},
        ArgumentsCase{{"--", "-h", "FRF"}, Action::Convert, 2, "-h", kFrf, kEuro}));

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
        RefusalCase{{"-x", "1", "FRF"}, "option inconnue : « -x »"},
        RefusalCase{{"--triangulation", "3", "1", "DEM", "FRF"},
                    "l'option --triangulation ne sert qu'avec --legal"},
        RefusalCase{{"--legal", "--triangulation", "2", "1", "DEM", "FRF"},
                    "décimales de l'euro intermédiaire invalides : « 2 » (de 3 à 30)"},
        RefusalCase{{"--legal", "--triangulation", "31"},
                    "décimales de l'euro intermédiaire invalides : « 31 » (de 3 à 30)"},
        RefusalCase{{"--legal", "--triangulation"},
                    "l'option --triangulation demande un nombre de décimales"},
        RefusalCase{{"--separator", ";"}, "séparateur décimal invalide : « ; » (« . » ou « , »)"},
        RefusalCase{{"--field", "3"}, "l'option --field ne sert qu'avec --csv"},
        RefusalCase{{"--csv", "--field", "3"},
                    "l'option --csv demande la devise des montants : --from DEVISE"},
        RefusalCase{{"--csv", "--from", "FRF"},
                    "l'option --csv demande les colonnes : --field N ou --header NOM"},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2,0"},
                    "numéro de colonne invalide : « 0 » (1 ou plus)"},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2,,3"},
                    "numéro de colonne invalide : «  » (1 ou plus)"},
        RefusalCase{{"--csv", "--from", "XYZ", "--field", "2"}, "devise inconnue : « XYZ »"},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2", "--delimiter", "\""},
                    "délimiteur invalide : « \" » (un seul caractère, ni guillemet ni fin de ligne)"},
        RefusalCase{{"--csv", "--from", "FRF", "--field", "2", "a.csv", "b.csv"},
                    "trop d'arguments : « b.csv »"},
        RefusalCase{{"--from"}, "l'option --from demande une devise"}));

TEST(ParseArguments, LegalAndCsvOptions)
{
    const std::vector<std::string_view> legal{"--legal", "--triangulation", "3", "--separator",
                                              ",", "100", "DEM", "FRF"};
    CliOptions options = ParseArguments(legal);
    EXPECT_TRUE(options.rules.legal);
    EXPECT_EQ(options.rules.legalRules.triangulation, 3);
    EXPECT_EQ(options.rules.legalRules.decimals, std::nullopt);
    EXPECT_EQ(options.separator, ',');

    const std::vector<std::string_view> csv{"--csv", "--from", "frf", "--to", "DEM", "--field", "3",
                                            "--field=1,5", "--header", "Montant", "--delimiter",
                                            ";", "comptes.csv"};
    options = ParseArguments(csv);
    EXPECT_EQ(options.action, Action::Csv);
    EXPECT_EQ(options.csv.from, kFrf);
    EXPECT_EQ(options.csv.to, kDem);
    EXPECT_EQ(options.csv.columns, (std::vector<int>{3, 1, 5}));
    EXPECT_EQ(options.csv.headers, std::vector<std::string>{"Montant"});
    EXPECT_EQ(options.csv.delimiter, ';');
    EXPECT_EQ(options.csvPath, "comptes.csv");

    const std::vector<std::string_view> csvInput{"--csv", "--from", "FRF", "--field", "2", "-"};
    options = ParseArguments(csvInput);
    EXPECT_EQ(options.csv.to, kEuro);
    EXPECT_EQ(options.csv.delimiter, ',');
    EXPECT_EQ(options.csvPath, "");
}

class ConvertLineTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(ConvertLine("  1\tfrf\tdem  \r", WithDecimals(3)), "0.298");
    EXPECT_EQ(ConvertLine("1 EUR FRF", WithDecimals(12)), "6.559569999998");
    EXPECT_EQ(ConvertLine("", window_), "");
    EXPECT_EQ(ConvertLine(" \t\r", window_), "");
}

TEST_F(ConvertLineTest, RefusesBadLines)
{
    EXPECT_THROW(ConvertLine("5", window_), LineError);
    EXPECT_THROW(ConvertLine("5 FRF EUR DEM", window_), LineError);
    EXPECT_THROW(ConvertLine("5 XYZ", window_), LineError);
    EXPECT_THROW(ConvertLine("5,5 FRF", window_), std::runtime_error);
}

} // namespace
} // namespace convtaux::cli
