/*
 * Maps three-letter codes to rows of the built-in currency table and back, with the euro as kEuro
 * outside the table; FindCurrency checks the euro first, then each row in order.
 */
#include "tools/cli/currency_codes.h"

#include "converter/currency_table.h"

namespace convtaux::cli {
namespace {

// Only `left` is folded to upper case (ASCII letters only); `right` is compared exactly as given.
bool SameLetters(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const char a = left[i] >= 'a' && left[i] <= 'z' ? char(left[i] - 'a' + 'A') : left[i];
        if (a != right[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<CurrencyCode> FindCurrency(std::string_view code)
{
    if (SameLetters(code, "EUR"))
        return kEuro;
    const auto &currencies = BuiltInCurrencies();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        if (SameLetters(code, currencies[i].Code))
            return CurrencyCode(i);
    }
    return std::nullopt;
}

std::string_view CurrencyCodeText(CurrencyCode code)
{
    // `at` throws std::out_of_range for a code that is neither kEuro nor a row of the table.
    return code == kEuro ? std::string_view("EUR") : BuiltInCurrencies().at(std::size_t(code)).Code;
}

} // namespace convtaux::cli
