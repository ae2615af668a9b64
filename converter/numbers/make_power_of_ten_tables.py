#!/usr/bin/env python3
"""Writes power_of_ten_tables.h: the extended values nearest to the powers
of ten that ScaleByPowerOfTen multiplies by, computed with exact integers.

Run from this folder:  python3 make_power_of_ten_tables.py > power_of_ten_tables.h
"""


def nearest_extended(k):
    """(significand, binary exponent) of the 64-bit value nearest to 10^k, k >= 0."""
    n = 10 ** k
    shift = max(n.bit_length() - 64, 0)
    if shift == 0:
        return n, 0
    significand = n >> shift
    rest = n - (significand << shift)
    half = 1 << (shift - 1)
    if rest > half or (rest == half and significand & 1):
        significand += 1
    if significand == 1 << 64:
        significand >>= 1
        shift += 1
    return significand, shift


def literal(k):
    significand, shift = nearest_extended(k)
    return "0x%XP%+dL" % (significand, shift)


def table(name, size, powers):
    lines = ["inline constexpr Extended %s[%d] = {" % (name, size)]
    lines += ["    %s, // 1E%d" % (literal(p), p) for p in powers]
    lines.append("};")
    return "\n".join(lines)


print("#pragma once")
print("// Written by make_power_of_ten_tables.py: the extended value nearest to")
print("// each power of ten, as an exact hexadecimal literal.  Do not edit.")
print('#include "converter/numbers/extended.h"')
print()
print("namespace convtaux::power_of_ten_tables {")
print()
print(table("kSmallPowers", 32, range(32)))
print()
print("// kMiddlePowers[j] = 1E(32 * j); entry 0 is unused.")
print(table("kMiddlePowers", 16, [32 * j for j in range(16)]))
print()
print("// kLargePowers[j] = 1E(512 * j); entry 0 is unused.")
print(table("kLargePowers", 10, [512 * j for j in range(10)]))
print()
print("} // namespace convtaux::power_of_ten_tables")
