#pragma once
#include <cmath>
#include <limits>

#include "converter/numbers/extended.h"
#include "converter/numbers/power_of_ten_tables.h"

namespace convtaux {

// Powers of ten at and beyond this magnitude leave the extended range with
// any significand: 10^5120 overflows, 10^-5120 underflows to zero.
inline constexpr int kPowerOfTenLimit = 5120;

// Multiplies x by 10^k with at most three rounded extended operations, using
// the extended values nearest to 10^(k mod 32), 10^(32 * ((k div 32) mod 16))
// and 10^(512 * (k div 512)); a negative k divides by the same factors.
// k >= 5120 gives an infinity (of x's sign), k <= -5120 a zero (of x's sign).
// Never fails: overflow and underflow show in the result.
//   ScaleByPowerOfTen(152449017237410379.0L, -12) == 152449.017237410379 rounded once
//   ScaleByPowerOfTen(2, 4932)                    == infinity
// Inline: the number texts call it on every conversion.
inline Extended ScaleByPowerOfTen(Extended x, int k)
{
    using namespace power_of_ten_tables;
    if (k == 0)
        return x;
    if (k >= kPowerOfTenLimit)
        return std::copysign(std::numeric_limits<Extended>::infinity(), x);
    if (k <= -kPowerOfTenLimit)
        return std::copysign(Extended(0), x);

    const unsigned magnitude = k < 0 ? unsigned(-k) : unsigned(k);
    const unsigned middle = (magnitude / 32) % 16;
    const unsigned large = magnitude / 512;
    if (k > 0) {
        x *= kSmallPowers[magnitude % 32];
        if (middle != 0)
            x *= kMiddlePowers[middle];
        if (large != 0)
            x *= kLargePowers[large];
    } else {
        x /= kSmallPowers[magnitude % 32];
        if (middle != 0)
            x /= kMiddlePowers[middle];
        if (large != 0)
            x /= kLargePowers[large];
    }
    return x;
}

} // namespace convtaux
