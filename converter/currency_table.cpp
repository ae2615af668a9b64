/*
 * Fills the global TabDevises by copying each window row's stored six-byte rate and its name from
 * the currency table.
 */
#include "converter/currency_table.h"

namespace convtaux {

std::array<TDevise, kCurrencyCount> TabDevises;

void FillCurrencyTable()
{
    const auto currencies = BuiltInCurrencies();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        TabDevises[i].Taux = currencies[i].StoredRate;
        TabDevises[i].Nom = std::string(currencies[i].Name);
    }
}

} // namespace convtaux
