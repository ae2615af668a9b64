#pragma once
#include <string>

#include "converter/numbers/extended.h"

namespace convtaux {

// Fixed format: at most P significant digits (P clamped to 2..18), D decimals
// (0..17; a negative D or one of 18 and more counts as 18), half-up at the cut.
// More than P integer digits give the scientific form.  Never fails.
//   FormatFixed(100000 / 6.55957L, 6, 2) == "15244.90"
//   FormatFixed(1234567, 6, 2)           == "1.23457E6"
std::string FormatFixed(Extended value, int precision, int digits);

// General format: 15 significant digits, no trailing zeros, scientific form
// when the exponent is above 15 or below -3.
//   FormatGeneral(1.0L / 3) == "0.333333333333333"
std::string FormatGeneral(Extended value);

} // namespace convtaux
