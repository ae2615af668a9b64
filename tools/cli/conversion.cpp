#include "tools/cli/conversion.h"

#include <algorithm>

#include "converter/currency_table.h"
#include "converter/numbers/checked_arithmetic.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"

namespace convtaux::cli {
namespace {

Extended Rate(CurrencyCode code)
{
    return RealToExtended(TabDevises.at(std::size_t(code)).Taux);
}

} // namespace

std::string ConvertAmount(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                          int decimals)
{
    const Extended amount = ParseFloat(amountText);
    Extended result = amount;
    if (from != kEuro)
        result = Divide(result, Rate(from));
    if (to != kEuro)
        result = Multiply(Rate(to), result);
    return FormatFixed(result, decimals + 4, decimals);
}

std::string CurrencyTableText()
{
    std::string text;
    for (std::size_t i = 0; i < TabDevises.size(); ++i) {
        std::string name = TabDevises[i].Nom;
        name.resize(std::max<std::size_t>(name.size(), 18), ' ');
        text += std::string(CurrencyCodeText(CurrencyCode(i))) + "  " + name + " "
                + FormatFixed(RealToExtended(TabDevises[i].Taux), 7, 5) + '\n';
    }
    return text;
}

} // namespace convtaux::cli
