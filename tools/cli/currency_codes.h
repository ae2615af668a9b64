#pragma once
// ISO codes of the built-in currencies and of the euro.
//   FindCurrency("dem") == 2 (row of the currency table), FindCurrency("EUR") == kEuro
#include <optional>
#include <string_view>

namespace convtaux::cli {

// A row of the currency table (0..10), or kEuro.
using CurrencyCode = int;
inline constexpr CurrencyCode kEuro = -1;

// Case-insensitive; nothing for an unknown code.
std::optional<CurrencyCode> FindCurrency(std::string_view code);

// "FRF" ... "FIM", "EUR".
std::string_view CurrencyCodeText(CurrencyCode code);

} // namespace convtaux::cli
