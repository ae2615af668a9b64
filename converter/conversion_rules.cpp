/*
 * Converts amounts between currencies by way of the euro: ToEuros divides by a stored Real48 rate
 * and FromEuros multiplies by it, using the checked Divide and Multiply. The text helpers fix how
 * many digits amounts and rates show. ApplyRate and PickDestination write the converter state and
 * set Modified.
 */
#include "converter/conversion_rules.h"

#include "converter/currency_table.h"
#include "converter/numbers/checked_arithmetic.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"

namespace convtaux {

std::string AmountText(Extended amount, int decimals, const NumberFormat &format)
{
    // Formats with four more digits of precision than it shows; 2 decimals gives
    // FormatFixed(amount, 6, 2), as in the window benchmark's 15244.90.
    return FormatFixed(amount, decimals + 4, decimals, format);
}

std::string RateText(const Real48 &rate, const NumberFormat &format)
{
    // Every rate shows 5 decimals, with a precision of 7.
    return FormatFixed(RealToExtended(rate), 7, 5, format);
}

Extended ToEuros(Extended amount, const Real48 &rate)
{
    return Divide(amount, RealToExtended(rate));
}

Extended FromEuros(Extended euros, const Real48 &rate)
{
    return Multiply(euros, RealToExtended(rate));
}

Extended ConvertThroughEuro(Extended amount, CurrencyCode from, CurrencyCode to)
{
    // A euro on either side skips that step, so euro to euro returns the amount as it is.
    const Extended euros = from == kEuro ? amount : ToEuros(amount, Currency(from).StoredRate);
    return to == kEuro ? euros : FromEuros(euros, Currency(to).StoredRate);
}

std::optional<Extended> DestinationAmount(Extended euros, const ConverterState &state)
{
    // A zero destination rate gives no amount at all rather than zero.
    if (RealToExtended(state.DevDestTaux) == 0)
        return std::nullopt;
    return FromEuros(euros, state.DevDestTaux);
}

void ApplyRate(ConverterState &state, std::string_view rateText, std::string_view label,
               const NumberFormat &format)
{
    ParseFloat(rateText, format);  // the check; the value is read again below
    ExtendedToReal(ParseFloat(rateText, format), state.FFTaux);
    state.LabelDevise = CutLabel(std::string(label));
    state.Modified = 1;
}

bool PickDestination(ConverterState &state, int row, std::string_view name)
{
    // An out-of-range row returns false and leaves the state, Modified included, as it was.
    if (row < 0 || std::size_t(row) >= TabDevises.size())
        return false;
    state.DevDestTaux = TabDevises[std::size_t(row)].Taux;
    state.LabelDevDest = CutLabel(std::string(name));
    state.Modified = 1;
    return true;
}

} // namespace convtaux
