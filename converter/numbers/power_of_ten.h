#pragma once
#include "converter/numbers/extended.h"

namespace convtaux {

// Multiplies x by 10^k with at most three rounded extended operations, using
// the extended values nearest to 10^(k mod 32), 10^(32 * ((k div 32) mod 16))
// and 10^(512 * (k div 512)); a negative k divides by the same factors.
// k >= 5120 gives an infinity (of x's sign), k <= -5120 a zero (of x's sign).
// Never fails: overflow and underflow show in the result.
//   ScaleByPowerOfTen(152449017237410379.0L, -12) == 152449.017237410379 rounded once
//   ScaleByPowerOfTen(2, 4932)                    == infinity
Extended ScaleByPowerOfTen(Extended x, int k);

} // namespace convtaux
