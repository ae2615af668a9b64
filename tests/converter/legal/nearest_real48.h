#pragma once
// The six-byte real nearest to a short decimal text, worked out with integers
// only (no extended arithmetic, no ParseFloat): the independent reference the
// stored rates are checked against.
//   NearestReal48("6.55957") == 83 3A 58 FF E7 51
#include <cstdint>
#include <string_view>

#include "converter/numbers/real48.h"

namespace convtaux::test {

// `text` is digits with at most one ".", at most 18 significant digits, and a
// value between 2^-60 and 2^60.  Halfway cases round up.
inline Real48 NearestReal48(std::string_view text)
{
    __extension__ using Wide = unsigned __int128;
    Wide numerator = 0;
    Wide denominator = 1;
    bool afterPoint = false;
    for (const char c : text) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        numerator = numerator * 10 + Wide(c - '0');
        if (afterPoint)
            denominator *= 10;
    }
    // value = numerator / denominator = 1.f * 2^(e - 129), and the 40-bit
    // significand m = round(value * 2^(39 - (e - 129))) lies in [2^39, 2^40).
    int power = 0;  // value * 2^power in [2^39, 2^40)
    while (numerator < denominator << 39) {
        numerator <<= 1;
        ++power;
    }
    while (numerator >= denominator << 40) {
        denominator <<= 1;
        --power;
    }
    Wide significand = numerator / denominator;
    if ((numerator % denominator) * 2 >= denominator)
        ++significand;
    int exponent = 129 + 39 - power;
    if (significand >> 40 != 0) {  // rounded up to 2^40
        significand >>= 1;
        ++exponent;
    }
    Real48 real;
    real.bytes[0] = std::uint8_t(exponent);
    const std::uint64_t fraction = std::uint64_t(significand) - (std::uint64_t(1) << 39);
    for (int i = 0; i < 5; ++i)
        real.bytes[std::size_t(i) + 1] = std::uint8_t(fraction >> (8 * i));
    return real;
}

} // namespace convtaux::test
