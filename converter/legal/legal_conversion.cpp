/*
 * Converts an exact decimal amount between table currencies and the euro, rounding once at the end
 * unless triangulation rounds the euro amount in between. Each direction is one or two
 * RoundedQuotient calls whose scale folds in the amount's exponent, the rate's exponent and the
 * result's decimals.
 */
#include "converter/legal/legal_conversion.h"

#include <vector>

#include "converter/legal/exact_decimal.h"

namespace convtaux {
namespace {

// An official rate as significand * 10^exponent: 6.55957 is 655957 * 10^-5.
struct ExactRate {
    std::uint64_t significand;
    long long exponent;
};

const ExactRate &RateOf(CurrencyCode code)
{
    // Built once from every row's official text; a six-figure rate fits in the low limb of the
    // coefficient.
    static const std::vector<ExactRate> rates = [] {
        std::vector<ExactRate> table;
        for (const LegacyCurrency &currency : LegacyCurrencies()) {
            const ExactDecimal rate = ReadDecimalDigits(currency.OfficialRate, NumberFormat{});
            table.push_back({rate.coefficient.LowLimb(), rate.exponent});
        }
        return table;
    }();
    return rates[std::size_t(code)];
}

int LegalDecimals(CurrencyCode code)
{
    return code == kEuro ? kEuroLegalDecimals : Currency(code).LegalDecimals;
}

} // namespace

std::string ConvertLegally(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                           const LegalRules &rules, const NumberFormat &format)
{
    const ExactDecimal amount = ReadExactAmount(amountText, format);
    const int decimals = rules.decimals.value_or(LegalDecimals(to));
    const WideUnsigned &value = amount.coefficient;
    // The power of ten that turns the amount into units of the result's last decimal: "1.50" to 2
    // decimals is 15 with places 1, which gives 150 units.
    const long long places = amount.exponent + decimals;

    WideUnsigned units;
    if (from == to) {
        units = RoundedQuotient(value, 1, places, 1);
    } else if (to == kEuro) {
        const ExactRate &rate = RateOf(from);
        // Computes value × 10^places / (significand × 10^exponent): one million francs with places
        // 2 and rate 655957 × 10^-5 gives scale 7 and 15244902 cents.
        units = RoundedQuotient(value, 1, places - rate.exponent, rate.significand);
    } else if (from == kEuro) {
        const ExactRate &rate = RateOf(to);
        units = RoundedQuotient(value, rate.significand, places + rate.exponent, 1);
    } else {
        const ExactRate &source = RateOf(from), &target = RateOf(to);
        if (rules.triangulation) {
            // The euro amount is rounded to euroDecimals first, so 100 marks give 335.38 francs
            // instead of the 335.39 of a single rounding.
            const int euroDecimals = *rules.triangulation;
            const WideUnsigned euros = RoundedQuotient(
                value, 1, amount.exponent + euroDecimals - source.exponent, source.significand);
            units = RoundedQuotient(euros, target.significand,
                                    target.exponent - euroDecimals + decimals, 1);
        } else {
            // amount / source * target, rounded once.
            units = RoundedQuotient(value, target.significand,
                                    places + target.exponent - source.exponent, source.significand);
        }
    }
    return FormatUnits(amount.negative, units, decimals, format);
}

} // namespace convtaux
