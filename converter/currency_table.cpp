#include "converter/currency_table.h"

namespace convtaux {

std::array<TDevise, kCurrencyCount> TabDevises;

const std::array<BuiltInCurrency, kCurrencyCount> &BuiltInCurrencies()
{
    static constexpr std::array<BuiltInCurrency, kCurrencyCount> kCurrencies{{
        {"FRF", "Francs FRANCAIS", "6.55957", {{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}}},
        {"BEF", "Francs BELGE", "40.3399", {{0x86, 0xE0, 0xBE, 0x0E, 0x5C, 0x21}}},
        {"DEM", "Mark ALLEMAND", "1.95583", {{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}}},
        {"ESP", "Peseta ESPAGNOL", "166.386", {{0x88, 0x60, 0xE5, 0xD0, 0x62, 0x26}}},
        {"IEP", "Livre IRLANDE", "0.787564", {{0x80, 0x82, 0x57, 0xCB, 0x9D, 0x49}}},
        {"ITL", "Lire ITALIE", "1936.27", {{0x8B, 0x0A, 0xD7, 0xA3, 0x08, 0x72}}},
        {"LUF", "Francs LUXEMBOURG", "40.3399", {{0x86, 0xE0, 0xBE, 0x0E, 0x5C, 0x21}}},
        {"NLG", "Florin HOLLAND", "2.20371", {{0x82, 0xF8, 0xAA, 0x95, 0x09, 0x0D}}},
        {"ATS", "Schill.AUTRICHE", "13.7603", {{0x84, 0x32, 0x55, 0x30, 0x2A, 0x5C}}},
        {"PTE", "Escudo PORTUGAL", "200.482", {{0x88, 0x1D, 0x5A, 0x64, 0x7B, 0x48}}},
        {"FIM", "Mark FINLANDAIS", "5.94573", {{0x83, 0x9B, 0x8F, 0x6B, 0x43, 0x3E}}},
    }};
    return kCurrencies;
}

void FillCurrencyTable()
{
    const auto &currencies = BuiltInCurrencies();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        TabDevises[i].Taux = currencies[i].Rate;
        TabDevises[i].Nom = std::string(currencies[i].Name);
    }
}

} // namespace convtaux
