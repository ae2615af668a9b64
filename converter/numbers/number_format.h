#pragma once
#include <string>

#include "converter/numbers/extended.h"
#include "converter/numbers/format_settings.h"

namespace convtaux {

// Fixed format: at most P significant digits (P clamped to 2..18), D decimals
// (0..17; a negative D or one of 18 and more counts as 18), half-up at the cut
// (see ToDecimalForm).  More than P integer digits give the scientific form.
// Decimal places past the significant digits are filled with "0"; with D of
// 18 or more the text has exactly 18 places, later digits cut off.  Digits are
// never grouped; the decimal separator is that of `format`.  A value that rounds
// to zero shows no minus sign.  Infinities give "INF", NaNs "NAN".  Never
// fails, and reads no setting of the process or the user.
//   FormatFixed(100000 / 6.55957L, 6, 2, {'.', ','}) == "15244.90"
//   FormatFixed(100000 / 6.55957L, 6, 2, {',', ' '}) == "15244,90"
//   FormatFixed(1234567, 6, 2, {'.', ','})           == "1.23457E6"
//   FormatFixed(2.675L, 6, 2, {'.', ','})            == "2.68"
//   FormatFixed(-0.001L, 6, 2, {'.', ','})           == "0.00"
std::string FormatFixed(Extended value, int precision, int digits, const NumberFormat &format);

// General format: 15 significant digits, no trailing zeros, scientific form
// when the exponent is above 15 or below -3; the decimal separator is that
// of `format`.
//   FormatGeneral(1.0L / 3, {'.', ','}) == "0.333333333333333"
//   FormatGeneral(2.5L, {',', ' '})     == "2,5"
//   FormatGeneral(1E15L, {'.', ','})    == "1E15"
//   FormatGeneral(0.00001L, {'.', ','}) == "1E-5"
std::string FormatGeneral(Extended value, const NumberFormat &format);

} // namespace convtaux
