// The help's list of codes, made from the currency table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter/legal/currencies.h"
#include "tools/cli/cli_arguments.h"
#include "tools/cli/currency_codes_text.h"
#include "tools/cli/french_messages.h"

namespace convtaux::cli {
namespace {

// The lines of a text that ends with a line feed.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::size_t Characters(const std::string &line)
{
    std::size_t count = 0;
    for (const char c : line)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Every code once, in the table's order: the euro, the window's, ", et ", the
// later ones, a full stop; lines no longer than the help's.
TEST(CliCurrencyCodes, EveryCodeOnceInTheTablesOrder)
{
    const std::string lead = "Devises (majuscules ou minuscules) : ";
    const std::string paragraph = CurrencyCodesParagraph(lead);
    ASSERT_EQ(paragraph.substr(0, lead.size() + 5), lead + "EUR, ");
    ASSERT_EQ(paragraph.back(), '\n');
    for (const std::string &line : Lines(paragraph))
        EXPECT_LE(Characters(line), kHelpLineWidth) << line;

    std::string joined = paragraph.substr(lead.size());
    for (char &c : joined)
        c = c == '\n' ? ' ' : c;
    std::string expected = "EUR,";
    for (std::size_t i = 0; i < LegacyCurrencies().size(); ++i) {
        expected += " " + std::string(LegacyCurrencies()[i].Code);
        if (i + 1 == kWindowCurrencyCount)
            expected += ", et";
    }
    EXPECT_EQ(joined, expected + ". ");
}

// Where the help lists the codes, between the description and the options.
TEST(CliCurrencyCodes, TheHelpHoldsTheParagraph)
{
    const std::string usage = UsageText();
    const std::string paragraph = CurrencyCodesParagraph("Devises (majuscules ou minuscules) : ");
    const std::size_t at = usage.find(paragraph);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(usage.substr(at - 2, 2), "\n\n");
    EXPECT_EQ(usage.substr(at + paragraph.size(), 7), "\n  -n N");
}

// A lead longer than a line is not cut; the codes start on the next line.
TEST(CliCurrencyCodes, ALongLeadHasItsLine)
{
    const std::string lead(kHelpLineWidth + 3, 'x');
    const auto lines = Lines(CurrencyCodesParagraph(lead + " "));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], lead);
    EXPECT_EQ(lines[1].substr(0, 8), "EUR, FRF");
}

} // namespace
} // namespace convtaux::cli
