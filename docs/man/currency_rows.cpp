// Copies a manual page's scdoc text from standard input to standard output,
// with the line "@CURRENCY_ROWS@" replaced by one table row per currency of
// the currency table and one for the euro: code, name, official rate, legal
// decimals.  The build runs it on every page before scdoc.
#include <iostream>
#include <string>
#include <string_view>

#include "converter/legal/currencies.h"

namespace {

constexpr std::string_view kMarker = "@CURRENCY_ROWS@";

void WriteRow(std::ostream &out, std::string_view code, std::string_view name,
              std::string_view rate, int legalDecimals)
{
    out << "|  " << code << "\n:  " << name << "\n:  " << rate << "\n:  " << legalDecimals
        << '\n';
}

void WriteRows(std::ostream &out)
{
    for (const convtaux::LegacyCurrency &currency : convtaux::LegacyCurrencies())
        WriteRow(out, currency.Code, currency.Name, currency.OfficialRate, currency.LegalDecimals);
    WriteRow(out, "EUR", "euro", "1", convtaux::kEuroLegalDecimals);
}

} // namespace

int main()
{
    for (std::string line; std::getline(std::cin, line);) {
        if (line == kMarker)
            WriteRows(std::cout);
        else
            std::cout << line << '\n';
    }
    std::cout.flush();
    return std::cout && std::cin.eof() ? 0 : 1;
}
