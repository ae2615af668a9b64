/*
 * Reads the amount text with `format`, converts it through the euro at the stored rates, and
 * formats the result with `decimals` digits.
 */
#include "converter/stored_rate_conversion.h"

#include "converter/conversion_rules.h"
#include "converter/numbers/number_parse.h"

namespace convtaux {

std::string ConvertAtStoredRates(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                                 int decimals, const NumberFormat &format)
{
    const Extended amount = ParseFloat(amountText, format);
    return AmountText(ConvertThroughEuro(amount, from, to), decimals, format);
}

} // namespace convtaux
