#pragma once
// The converter's rules, free of any window: how an amount and a rate are
// shown, how an amount goes through the euro, how a rate typed by the user is
// applied and how a destination currency is picked.  Each function is one
// step of a handler of the window; the window calls them in the order of its
// rules and only moves texts between them and its controls.  convtaux-cli
// converts with the same functions (stored_rate_conversion.h).
//
// Every amount is an 80-bit extended value; a rate is stored in six bytes and
// widened exactly for each use.  Arithmetic errors (ArithmeticError) and
// unreadable texts (ConversionError) are thrown to the caller.
//
//   ConverterState state;  SetStartValues(state);           // the franc
//   const Extended euros = ToEuros(ParseFloat("100000", {}), state.FFTaux);
//   AmountText(euros, 2, {})                    == "15244.90"
//   AmountText(FromEuros(1, state.FFTaux), 2, {}) == "6.56"
//   RateText(BuiltInCurrencies()[5].StoredRate, {}) == "1936.27000"    // the lira
#include <optional>
#include <string>
#include <string_view>

#include "converter/globale.h"
#include "converter/legal/currencies.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/extended.h"
#include "converter/numbers/real48.h"

namespace convtaux {

// An amount as the amount fields show it: `decimals` decimals (n, 0..12 in
// the window) at precision n + 4, with the decimal separator of `format`.
//   AmountText(100000 / 6.55957..., 2, {}) == "15244.90"
//   AmountText(1E7 / 6.55957..., 2, {})    == "1.52449E6"
std::string AmountText(Extended amount, int decimals, const NumberFormat &format);

// A rate per euro as the rate field shows it: 5 decimals at precision 7.
//   Irish pound -> "0.78756";  peseta -> "166.38600"
std::string RateText(const Real48 &rate, const NumberFormat &format);

// amount / rate: an amount of a currency in euros.  A zero rate throws
// ArithmeticError ("Floating point division by zero", or "Invalid floating
// point operation" when the amount is 0 too).
Extended ToEuros(Extended amount, const Real48 &rate);

// euros × rate: an amount in euros in a currency.
Extended FromEuros(Extended euros, const Real48 &rate);

// The conversion rule: from one currency of the table to another always
// through the euro, amount / rate(from) × rate(to) with the stored rates and
// no rounding between; a side that is kEuro takes no step, so the euro to
// the euro is the amount itself.
//   ConvertThroughEuro(1, FRF, DEM) == 1 / 6.55957... × 1.95583...
//   (AmountText(.., 3, {}) == "0.298")
Extended ConvertThroughEuro(Extended amount, CurrencyCode from, CurrencyCode to);

// The destination amount of `euros`: euros × DevDestTaux, or nothing while no
// destination is chosen (DevDestTaux widened is exactly 0).
std::optional<Extended> DestinationAmount(Extended euros, const ConverterState &state);

// Applies a rate typed by the user and the main currency's label: the rate
// text (with the decimal separator of `format`) is read once as a check and
// again into FFTaux, narrowed to six bytes; then LabelDevise becomes `label` (cut to 255 characters) and Modified 1.
// A text that does not read (ConversionError) or a rate of 2^127 or more
// (ArithmeticError) throws before the state changes; a positive rate below
// 2^-128 is stored as 0.
//   ApplyRate(state, "1.95583", "Mark ALLEMAND", {})  -> FFTaux 81 45 2F A3 58 7A
void ApplyRate(ConverterState &state, std::string_view rateText, std::string_view label,
               const NumberFormat &format);

// The decimals count the window switches to when a destination is picked:
// currency-to-currency amounts are shown with 3 decimals.
inline constexpr int kDestinationDecimals = 3;

// Picks row `row` (0..kCurrencyCount - 1) of TabDevises as the destination currency:
// DevDestTaux becomes the row's rate (an exact copy), LabelDevDest `name`
// (cut to 255 characters), Modified 1.  A row outside the table changes
// nothing and gives false.
bool PickDestination(ConverterState &state, int row, std::string_view name);

} // namespace convtaux
