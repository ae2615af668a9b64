#include "converter/stored_rate_conversion.h"

#include <vector>

#include "converter/conversion_rules.h"
#include "converter/numbers/number_parse.h"

namespace convtaux {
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

} // namespace

std::string ConvertAtStoredRates(std::string_view amountText, CurrencyCode from, CurrencyCode to,
                                 int decimals, const NumberFormat &format)
{
    const Extended amount = ParseFloat(amountText, format);
    return AmountText(ConvertThroughEuro(amount, StoredRate(from), StoredRate(to)), decimals,
                      format);
}

} // namespace convtaux
