#pragma once
// The fields of an extended value, and back (internal to the number module).
//   sign | exponent field (15 bits, biased by 16383) | significand (64 bits,
//   explicit leading bit)
#include <cstdint>
#include <cstring>

#include "converter/numbers/extended.h"

namespace convtaux {

struct ExtendedBits {
    bool negative = false;
    std::uint16_t exponentField = 0;
    std::uint64_t significand = 0;
};

inline ExtendedBits SplitExtended(Extended value)
{
    unsigned char raw[sizeof(Extended)];
    std::memcpy(raw, &value, sizeof raw);
    ExtendedBits bits;
    std::memcpy(&bits.significand, raw, 8);
    std::uint16_t top;
    std::memcpy(&top, raw + 8, 2);
    bits.negative = (top & 0x8000u) != 0;
    bits.exponentField = top & 0x7FFFu;
    return bits;
}

inline Extended JoinExtended(const ExtendedBits &bits)
{
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &bits.significand, 8);
    const std::uint16_t top = std::uint16_t(bits.exponentField | (bits.negative ? 0x8000u : 0u));
    std::memcpy(raw + 8, &top, 2);
    Extended value;
    std::memcpy(&value, raw, sizeof raw);
    return value;
}

} // namespace convtaux
