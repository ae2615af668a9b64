#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for names derived from arbitrary
// text; not meant for secrets (no constant-time guarantees are needed there).
//
//   Sha256Hex("abc")
//       == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);

// The digest as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

} // namespace convtaux::platform
