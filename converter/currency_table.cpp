#include "converter/currency_table.h"

namespace convtaux {
namespace {

constexpr std::array<LegacyCurrency, kCurrencyCount> WindowRows()
{
    std::array<LegacyCurrency, kCurrencyCount> rows{};
    std::size_t next = 0;
    for (const LegacyCurrency &currency : kLegacyCurrencies) {
        if (currency.InWindow)
            rows[next++] = currency;
    }
    return rows;
}

} // namespace

std::array<TDevise, kCurrencyCount> TabDevises;

const std::array<LegacyCurrency, kCurrencyCount> &BuiltInCurrencies()
{
    static constexpr std::array<LegacyCurrency, kCurrencyCount> kRows = WindowRows();
    return kRows;
}

void FillCurrencyTable()
{
    const auto &currencies = BuiltInCurrencies();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        TabDevises[i].Taux = currencies[i].StoredRate;
        TabDevises[i].Nom = std::string(currencies[i].Name);
    }
}

} // namespace convtaux
