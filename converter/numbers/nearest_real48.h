#pragma once
// The six-byte real nearest to a short decimal text, worked out by the
// compiler with integers only: how a fixed rate written as published becomes
// the bytes the converter stores.  Halfway cases round away from zero, as
// ExtendedToReal rounds, so ExtendedToReal(ParseFloat(text)) gives the same
// bytes.
//   NearestReal48("6.55957") == 83 3A 58 FF E7 51
#include <cstdint>
#include <string_view>

#include "converter/numbers/real48.h"

namespace convtaux {

namespace nearest_real48_detail {

// GCC and clang's 128-bit integer; __extension__ keeps -Wpedantic quiet.
__extension__ using Wide = unsigned __int128;

// Stops the compilation: an invalid text reaches it only at compile time.
void NotAShortDecimal();

} // namespace nearest_real48_detail

// `text` is digits with at most one "." and at least one digit, at most 18
// digits in all, with a value between 2^-60 and 2^60; any other text does not
// compile.
consteval Real48 NearestReal48(std::string_view text)
{
    using nearest_real48_detail::Wide;
    Wide numerator = 0;
    Wide denominator = 1;
    bool afterPoint = false;
    int digits = 0;
    for (const char c : text) {
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c >= '0' && c <= '9' && digits < 18) {
            numerator = numerator * 10 + Wide(c - '0');
            if (afterPoint)
                denominator *= 10;
            ++digits;
        } else {
            nearest_real48_detail::NotAShortDecimal();
        }
    }
    if (numerator == 0 || numerator >= (Wide(1) << 60) * denominator
        || numerator << 60 < denominator)
        nearest_real48_detail::NotAShortDecimal();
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
    for (std::size_t i = 0; i < 5; ++i)
        real.bytes[i + 1] = std::uint8_t(fraction >> (8 * i));
    return real;
}

} // namespace convtaux
