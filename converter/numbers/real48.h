#pragma once
#include <array>
#include <cstdint>

#include "converter/numbers/extended.h"

namespace convtaux {

// Six-byte real: byte 0 the exponent biased by 129 (0 = zero), bytes 1..5 the
// 39 fraction bits, low byte first, with the sign in bit 7 of byte 5.
struct Real48 {
    std::array<std::uint8_t, 6> bytes{};
    friend bool operator==(const Real48 &, const Real48 &) = default;
};

// Exact widening.
Extended RealToExtended(const Real48 &real);

// Rounds to 40 significant bits, halfway away from zero.  Throws
// ArithmeticError "Floating point overflow" at 2^127 and beyond (and for
// infinities and NaNs), leaving `destination` untouched.
void ExtendedToReal(Extended value, Real48 &destination);

} // namespace convtaux
