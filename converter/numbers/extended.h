#pragma once
// The converter computes every amount and rate in the 80-bit extended format:
// 64-bit significand, every operation rounded once, to nearest, ties to even.
#include <cfloat>

namespace convtaux {

using Extended = long double;

static_assert(LDBL_MANT_DIG == 64,
              "long double must be the 80-bit extended type with a 64-bit significand");

} // namespace convtaux
