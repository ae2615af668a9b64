#include "tools/cli/conversion.h"

#include <algorithm>
#include <vector>

#include "converter/conversion_rules.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_parse.h"
#include "tools/cli/french_messages.h"
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

// The stored rates as the conversion rule takes them, made once: a batch
// converts millions of lines, and building two of them per line (packed
// six-byte values copied through the stack) cost a quarter of the line's time.
const RateOrEuro &StoredRate(CurrencyCode code)
{
    static const RateOrEuro euro = kTheEuro;
    static const std::vector<RateOrEuro> rates = [] {
        std::vector<RateOrEuro> all;
        for (const LegacyCurrency &currency : LegacyCurrencies())
            all.emplace_back(currency.StoredRate);
        return all;
    }();
    return code == kEuro ? euro : rates.at(std::size_t(code));
}

std::string PaddedTo(std::string text, std::size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

} // namespace

std::string ConvertAmount(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                          int decimals)
{
    return AmountText(convtaux::Convert(ParseFloat(amountText), StoredRate(from), StoredRate(to)),
                      decimals);
}

std::string Convert(const ConversionRules &rules, std::string_view amountText, CurrencyCode from,
                    CurrencyCode to)
{
    // A text holding a control byte is never a number (and a NUL would cut
    // ParseFloat's reading short).
    if (HasControlByte(amountText))
        throw ConversionFailure(AmountRefusal(amountText));
    try {
        if (rules.legal)
            return ConvertLegally(amountText, from, to, rules.legalRules);
        return ConvertAmount(amountText, from, to, rules.windowDecimals);
    } catch (const ConversionError &) {
        throw ConversionFailure(AmountRefusal(amountText));
    } catch (const ArithmeticError &error) {
        throw ConversionFailure(ArithmeticFailure(error.Fault()));
    }
}

std::string CurrencyTableText()
{
    std::string text;
    for (const LegacyCurrency &currency : LegacyCurrencies()) {
        std::string rate(currency.OfficialRate);
        std::replace(rate.begin(), rate.end(), '.', DecimalSeparator());
        text += std::string(currency.Code) + "  " + PaddedTo(std::string(currency.Name), 21)
                + PaddedTo(rate, 10) + ' ' + std::to_string(currency.LegalDecimals) + '\n';
    }
    return text;
}

} // namespace convtaux::cli
