// convtaux-cli --csv on real files, as a user runs it.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/program_runner.h"
#include "tools/cli/french_messages.h"

namespace convtaux {
namespace {

using namespace cli;

// The C locale makes "." the separator in amounts and results, as in "152449.00".
const test::LocaleVariables kC = {{"LC_ALL", "C"}};
// This locale reads and writes amounts with ",", as in "0,02" and "15,24".
const test::LocaleVariables kFrench = {{"LC_ALL", "fr_FR.UTF-8"}};

// A CSV file in a folder of its own, removed at the end of the test.
class CsvFile : public ::testing::Test {
protected:
    // mkdtemp replaces the six X characters with a unique name and creates the folder. If it
    // fails, the ASSERT ends the test before folder_ is set.
    void SetUp() override
    {
        char folderTemplate[] = "/tmp/convtaux-csv-test.XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder_ = folderTemplate;
    }
    // remove_all deletes the folder and the CSV file in it, and runs even after a failed test.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Every call rewrites the same comptes.csv. Binary mode writes the bytes as given, "\r\n" and
    // byte order mark included.
    std::string Write(const std::string &content)
    {
        const auto path = folder_ / "comptes.csv";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // The command line is --csv, then the given options, then the file path last, with empty
    // standard input. For example {"--field", "2"} runs as --csv --field 2 <folder>/comptes.csv.
    test::ProgramResult Csv(std::vector<std::string> arguments, const std::string &content,
                            const test::LocaleVariables &locale = kC)
    {
        arguments.insert(arguments.begin(), "--csv");
        arguments.push_back(Write(content));
        return test::RunProgram(CONVTAUX_CLI_PATH, arguments, "", locale);
    }

    std::filesystem::path folder_;
};

// Only Montant changes: 1000000 FRF gives 152449.00, quoted "6.55957" gives "1.00" with its quotes
// kept, and -100 gives -15.24. Quoted commas, doubled quotes, a line break inside quotes, "\r\n"
// ends, an empty row and a blank amount all pass unchanged. No line end is added after the last
// row.
TEST_F(CsvFile, ConvertsTheChosenColumnAndKeepsEveryOtherByte)
{
    const std::string input = "Date,Libellé,Montant,Note\r\n"
                              "1999-01-04,\"Loyer, janvier\",1000000,\"dit \"\"payé\"\"\"\r\n"
                              "1999-01-05,Café,\"6.55957\",\r\n"
                              "1999-01-06,\"sur\ndeux lignes\",-100,x\r\n"
                              ",,,\r\n"
                              "1999-01-07,fin,  ,";  // blank amount, no line end
    const auto result = Csv({"--from", "FRF", "--header", "Montant"}, input);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "Date,Libellé,Montant,Note\r\n"
                             "1999-01-04,\"Loyer, janvier\",152449.00,\"dit \"\"payé\"\"\"\r\n"
                             "1999-01-05,Café,\"1.00\",\r\n"
                             "1999-01-06,\"sur\ndeux lignes\",-15.24,x\r\n"
                             ",,,\r\n"
                             "1999-01-07,fin,  ,");
}

// Columns are counted from 1. In legal mode 1000000 FRF gives 152449,02 and 0,02 FRF gives 0,00.
// For lire, 150 EUR gives 290441 and -150 gives -290441, with no decimals.
TEST_F(CsvFile, LegalModeSeveralColumnsAndSemicolons)
{
    // A French spreadsheet: ";" between fields, "," in amounts.
    const std::string input = "1000000;500;x\n"
                              "\"100\";0,02;y\n";
    auto result = Csv({"--legal", "--from", "FRF", "--field", "1,2", "--delimiter", ";"}, input,
                      kFrench);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "152449,02;76,22;x\n\"15,24\";0,00;y\n");

    // The same amounts to Italian lire: no decimals.
    result = Csv({"--legal", "--from", "EUR", "--to", "ITL", "--field", "2", "--delimiter", ";"},
                 "a;150\nb;-150\n", kFrench);
    EXPECT_EQ(result.output, "a;290441\nb;-290441\n");
}

// In the French locale a result such as "9,84" or "13,12" holds the "," delimiter, so it is
// written in quotes even when the source cell had none.
TEST_F(CsvFile, ResultHoldingTheDelimiterIsQuoted)
{
    const auto result = Csv({"--from", "EUR", "--to", "FRF", "--field", "2"}, "a,\"1,5\",b\nc,2,d\n",
                            kFrench);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "a,\"9,84\",b\nc,\"13,12\",d\n");
}

// A refused cell is kept byte for byte and reported with its row and column, in row order. Row 4
// is still converted, and the status is 1.
TEST_F(CsvFile, UnreadableCellsStayAndAreReported)
{
    const std::string input = "1,abc\n"
                              "2,\"1.5.3\"\n"
                              "3,\"10\"x\n"
                              "4,6.55957\n"
                              "5,\"open\n";
    const auto result = Csv({"--from", "FRF", "--field", "2"}, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "1,abc\n2,\"1.5.3\"\n3,\"10\"x\n4,1.00\n5,\"open\n");
    EXPECT_EQ(result.errors,
              CellFailure(1, 2, AmountRefusal("abc")) + CellFailure(2, 2, AmountRefusal("1.5.3"))
                  + CellFailure(3, 2, TextAfterClosingQuote("\"10\"x"))
                  + CellFailure(5, 2, kUnclosedQuote));
}

// The header is checked before any row is written, so a missing name leaves the output empty.
TEST_F(CsvFile, MissingHeaderNameWritesNothing)
{
    const auto result = Csv({"--from", "FRF", "--header", "Total"}, "Date,Montant\n1,2\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, MissingHeaderColumn("Total"));
}

// "-" reads standard input. The byte order mark is copied to the output but does not stop
// "Montant" from matching.
TEST_F(CsvFile, HeaderAfterAByteOrderMarkAndStandardInput)
{
    const std::string input = "\xEF\xBB\xBFMontant;Nom\n100;a\n";
    const auto result = test::RunProgram(
        CONVTAUX_CLI_PATH, {"--csv", "--from", "DEM", "--to", "FRF", "--header", "Montant",
                            "--delimiter", ";", "--legal", "-"},
        input, kC);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "\xEF\xBB\xBFMontant;Nom\n335.39;a\n");
}

// The message names the path and the ENOENT error, and nothing is written to the output.
TEST_F(CsvFile, MissingFileIsReported)
{
    const auto result = test::RunProgram(
        CONVTAUX_CLI_PATH, {"--csv", "--from", "FRF", "--field", "1", (folder_ / "absent.csv").string()},
        "", kC);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, UnopenableFile((folder_ / "absent.csv").string(), ENOENT));
}

// A read that fails names what was read: standard input in the words of the
// line mode, a file by its name.
TEST_F(CsvFile, FolderToReadIsReported)
{
    // RunProgramOn takes the program's standard input from the given path.
    const std::vector<std::string> arguments{"--csv", "--from", "FRF", "--field", "1"};
    auto result = test::RunProgramOn(CONVTAUX_CLI_PATH, arguments, folder_.string(), kC);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, UnreadableInput({}, SystemErrorText(EISDIR)));
    // Line mode, run with no arguments on the same folder, prints the very same message.
    EXPECT_EQ(result.errors, test::RunProgramOn(CONVTAUX_CLI_PATH, {}, folder_.string(), kC).errors);

    auto named = arguments;
    named.push_back(folder_.string());
    result = test::RunProgram(CONVTAUX_CLI_PATH, named, "", kC);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, UnreadableInput(folder_.string(), SystemErrorText(EISDIR)));
}

} // namespace
} // namespace convtaux
