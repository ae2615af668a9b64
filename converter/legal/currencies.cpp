/*
 * Looks up rows of the currency table by index or by three-letter code, with the euro as kEuro, a
 * code that has no row in the table.
 */
#include "converter/legal/currencies.h"

#include <cstdint>

namespace convtaux {
namespace {

// A three-letter code as one number, letters folded to upper case: a batch
// looks up two codes per line.
std::uint32_t CodeKey(std::string_view code)
{
    std::uint32_t key = 0;
    for (const char c : code)
        key = key << 8 | std::uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return key;
}

} // namespace

const LegacyCurrency &Currency(CurrencyCode code)
{
    return kLegacyCurrencies[std::size_t(code)];
}

std::optional<CurrencyCode> FindCurrency(std::string_view code)
{
    // Built once, on the first call: each row's code folded to a key, so each lookup compares
    // integers only.
    static const auto keys = [] {
        std::array<std::uint32_t, kLegacyCurrencies.size()> table{};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = CodeKey(kLegacyCurrencies[i].Code);
        return table;
    }();
    // Only three-character codes are looked up, which also keeps each packed key within 24 bits.
    if (code.size() != 3)
        return std::nullopt;
    const std::uint32_t key = CodeKey(code);
    if (key == CodeKey("EUR"))
        return kEuro;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return CurrencyCode(i);
    }
    return std::nullopt;
}

std::string_view CurrencyCodeText(CurrencyCode code)
{
    return code == kEuro ? std::string_view("EUR") : Currency(code).Code;
}

} // namespace convtaux
