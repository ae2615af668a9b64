#pragma once
// A 256-bit unsigned integer with the few operations exact decimal arithmetic
// needs: multiply by a 64-bit factor, divide by a 64-bit divisor, write in
// decimal.  Inline: a legal conversion makes a dozen of these calls.
//   WideUnsigned x(655957);  x.MultiplyAdd(1000000, 0);  x.Divide(7) == 1 (the remainder)
//   x.Decimal() == "93708142857"
#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace convtaux {

// GCC and clang's 128-bit integer holds the product of two limbs; __extension__
// keeps -Wpedantic quiet about a type ISO C++ does not name.
__extension__ using DoubleLimb = unsigned __int128;

class WideUnsigned {
public:
    WideUnsigned() = default;
    explicit WideUnsigned(std::uint64_t value) { limbs_[0] = value; }

    bool IsZero() const { return (limbs_[0] | limbs_[1] | limbs_[2] | limbs_[3]) == 0; }
    bool FitsInOneLimb() const { return (limbs_[1] | limbs_[2] | limbs_[3]) == 0; }
    std::uint64_t LowLimb() const { return limbs_[0]; }

    // *this := *this * factor + addend.  False when the result does not fit in
    // 256 bits (*this is then unspecified).
    bool MultiplyAdd(std::uint64_t factor, std::uint64_t addend)
    {
        std::uint64_t carry = addend;
        for (auto &limb : limbs_) {
            const DoubleLimb product = DoubleLimb(limb) * factor + carry;
            limb = std::uint64_t(product);
            carry = std::uint64_t(product >> 64);
        }
        return carry == 0;
    }

    // *this := floor(*this / divisor); returns the remainder.  divisor > 0.
    std::uint64_t Divide(std::uint64_t divisor)
    {
        std::uint64_t remainder = 0;
        for (int i = TopLimb(); i >= 0; --i)
            limbs_[i] = DivideStep(remainder, limbs_[i], divisor, remainder);
        return remainder;
    }

    // Decimal digits, no leading zeros ("0" for zero).
    std::string Decimal() const
    {
        char digits[80];
        char *end = digits + sizeof digits;
        char *start = end;
        WideUnsigned rest = *this;
        while (!rest.FitsInOneLimb()) {
            std::uint64_t chunk = rest.Divide(kChunk);
            for (int i = 0; i < kChunkDigits; ++i) {
                *--start = char('0' + chunk % 10);
                chunk /= 10;
            }
        }
        char head[20];
        const auto written = std::to_chars(head, head + sizeof head, rest.LowLimb()).ptr;
        return std::string(head, written) + std::string(start, end);
    }

    static constexpr std::uint64_t kChunk = 10000000000000000000u;  // 10^19
    static constexpr int kChunkDigits = 19;

private:
    int TopLimb() const
    {
        int top = 3;
        while (top > 0 && limbs_[top] == 0)
            --top;
        return top;
    }

    // (high * 2^64 + low) / divisor with high < divisor: the quotient fits in
    // 64 bits.
    static std::uint64_t DivideStep(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                    std::uint64_t &remainder)
    {
#if defined(__x86_64__)
        std::uint64_t quotient;
        __asm__("divq %[divisor]"
                : "=a"(quotient), "=d"(remainder)
                : [divisor] "rm"(divisor), "a"(low), "d"(high));
        return quotient;
#else
        const DoubleLimb dividend = DoubleLimb(high) << 64 | low;
        remainder = std::uint64_t(dividend % divisor);
        return std::uint64_t(dividend / divisor);
#endif
    }

    std::array<std::uint64_t, 4> limbs_{};
};

} // namespace convtaux
