/*
 * Scales an extended value by 10^k with up to three table factors, multiplying for a positive k
 * and dividing for a negative one. Magnitudes of 5120 and more give a zero or infinity carrying
 * x's sign.
 */
#include "converter/numbers/power_of_ten.h"

#include <cmath>
#include <limits>

namespace convtaux {
namespace {

#include "converter/numbers/power_of_ten_tables.inc"

constexpr int kLimit = 5120;

} // namespace

Extended ScaleByPowerOfTen(Extended x, int k)
{
    if (k == 0)
        return x;
    if (k >= kLimit)
        return std::copysign(std::numeric_limits<Extended>::infinity(), x);
    if (k <= -kLimit)
        return std::copysign(Extended(0), x);

    // For example, k = 1000 splits into 10^8, 10^(32 * 15) and 10^512.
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
