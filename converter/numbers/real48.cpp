/*
 * Converts between the six-byte real and the 80-bit extended value by moving the sign, rebiasing
 * the exponent and placing the 39 fraction bits under the extended format's explicit integer bit.
 * RealToExtended is exact. ExtendedToReal rounds to 40 bits, flushes tiny values to zero and
 * throws on overflow, and it writes the destination only when it does not throw.
 */
#include "converter/numbers/real48.h"

#include "converter/numbers/extended_bits.h"
#include "converter/numbers/number_errors.h"

namespace convtaux {
namespace {

constexpr int kRealBias = 129;
constexpr int kExtendedBias = 16383;
constexpr std::uint64_t kFractionMask = (std::uint64_t(1) << 39) - 1;

} // namespace

Extended RealToExtended(const Real48 &real)
{
    const auto &b = real.bytes;
    if (b[0] == 0)
        return 0;
    const std::uint64_t fraction = std::uint64_t(b[5] & 0x7F) << 32 | std::uint64_t(b[4]) << 24
                                   | std::uint64_t(b[3]) << 16 | std::uint64_t(b[2]) << 8 | b[1];
    ExtendedBits bits;
    bits.negative = (b[5] & 0x80) != 0;
    // Rebiasing means a byte 0 of 129 gives field 16383, which is an unbiased exponent of 0.
    bits.exponentField = std::uint16_t(b[0] + kExtendedBias - kRealBias);
    bits.significand = std::uint64_t(1) << 63 | fraction << 24;
    return JoinExtended(bits);
}

void ExtendedToReal(Extended value, Real48 &destination)
{
    const ExtendedBits bits = SplitExtended(value);
    if (bits.exponentField == 0x7FFF)
        throw ArithmeticError(ArithmeticFault::Overflow);
    if (bits.exponentField == 0) {
        destination = Real48{};
        return;
    }

    // Top 40 bits, plus one when the next bit is set (the rest is not looked at).
    std::uint64_t kept = (bits.significand >> 24) + ((bits.significand >> 23) & 1);
    int exponent = int(bits.exponentField) - kExtendedBias;
    // Rounding can carry into bit 40 when all 40 kept bits are set and one is added; halving then
    // keeps 40 bits and raises the exponent by one.
    if (kept >> 40) {
        kept >>= 1;
        ++exponent;
    }
    // A value below biased exponent 1 becomes zero, and its sign is dropped.
    if (exponent + kRealBias <= 0) {
        destination = Real48{};
        return;
    }
    if (exponent + kRealBias >= 256)
        throw ArithmeticError(ArithmeticFault::Overflow);

    const std::uint64_t fraction = kept & kFractionMask;
    auto &b = destination.bytes;
    b[0] = std::uint8_t(exponent + kRealBias);
    b[1] = std::uint8_t(fraction);
    b[2] = std::uint8_t(fraction >> 8);
    b[3] = std::uint8_t(fraction >> 16);
    b[4] = std::uint8_t(fraction >> 24);
    b[5] = std::uint8_t((fraction >> 32) | (bits.negative ? 0x80u : 0u));
}

} // namespace convtaux
