#pragma once
// The paragraph of the help that names the codes convtaux-cli takes, made
// from the currency table: the euro, the window's currencies, then the later
// ones, cut into lines of at most kHelpLineWidth characters.
//   CurrencyCodesParagraph("Devises : ") ==
//       "Devises : EUR, FRF BEF ... FIM, et GRD SIT ... BGN.\n" (cut into lines)
#include <cstddef>
#include <string>
#include <string_view>

namespace convtaux::cli {

inline constexpr std::size_t kHelpLineWidth = 76;

// `lead` (UTF-8, never cut) starts the first line, one space before the codes.
std::string CurrencyCodesParagraph(std::string_view lead);

} // namespace convtaux::cli
