/*
 * Wraps the two converters behind one call that turns their failures into a ConversionFailure with
 * a French message. Also lays out the currency table in columns whose widths are computed at
 * compile time from kLegacyCurrencies.
 */
#include "tools/cli/conversion.h"

#include <algorithm>

#include "converter/stored_rate_conversion.h"
#include "tools/cli/french_messages.h"
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

std::string PaddedTo(std::string text, std::size_t width)
{
    // It only pads and never cuts: a text longer than width is kept whole.
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The listing's columns: as wide as the table's longest name or rate, and
// two spaces more.
constexpr std::size_t ColumnWidth(std::string_view LegacyCurrency::*field)
{
    std::size_t widest = 0;
    for (const LegacyCurrency &currency : kLegacyCurrencies)
        widest = std::max(widest, (currency.*field).size());
    return widest + 2;
}

constexpr std::size_t kNameColumn = ColumnWidth(&LegacyCurrency::Name);
constexpr std::size_t kRateColumn = ColumnWidth(&LegacyCurrency::OfficialRate);

} // namespace

std::string ConvertAsAsked(const ConversionRules &rules, std::string_view amountText,
                           CurrencyCode from, CurrencyCode to)
{
    // A text holding a control byte is never a number (and a NUL would cut
    // ParseFloat's reading short).
    if (HasControlByte(amountText))
        throw ConversionFailure(AmountRefusal(amountText));
    // The three catches turn the converters' own exceptions into French messages; any other
    // exception passes through as it is.
    try {
        if (rules.legal)
            return ConvertLegally(amountText, from, to, rules.legalRules, rules.format);
        return ConvertAtStoredRates(amountText, from, to, rules.windowDecimals, rules.format);
    } catch (const ConversionError &) {
        throw ConversionFailure(AmountRefusal(amountText));
    } catch (const ArithmeticError &error) {
        throw ConversionFailure(ArithmeticFailure(error.Fault()));
    } catch (const AmountTooLongError &error) {
        throw ConversionFailure(AmountBeyondLimit(error.Limit(), amountText));
    }
}

std::string CurrencyTableText(const NumberFormat &format)
{
    std::string text;
    for (const LegacyCurrency &currency : LegacyCurrencies()) {
        std::string rate(currency.OfficialRate);
        // Rates are stored with '.', so with ',' as the separator "6.55957" is shown as "6,55957".
        std::replace(rate.begin(), rate.end(), '.', format.decimalSeparator);
        // Two spaces after the code, then the name and the rate padded to their columns, then one
        // space and the legal decimals.
        text += std::string(currency.Code) + "  " + PaddedTo(std::string(currency.Name), kNameColumn)
                + PaddedTo(rate, kRateColumn) + ' ' + std::to_string(currency.LegalDecimals) + '\n';
    }
    return text;
}

} // namespace convtaux::cli
