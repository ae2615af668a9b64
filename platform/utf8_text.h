#pragma once
// Cutting UTF-8 text by characters (code points), never inside one.
//
//   CutUtf8("Français", 4)  == "Fran"
//   CutUtf8("Français", 5)  == "Franç"     (6 bytes)
//   CountUtf8("Français")   == 8
#include <cstddef>
#include <string>
#include <string_view>

namespace convtaux::platform {

// Number of characters: the bytes that do not continue a sequence.
std::size_t CountUtf8(std::string_view text);

// The first `maxCharacters` characters of `text` (all of it when shorter).
std::string CutUtf8(std::string_view text, std::size_t maxCharacters);

} // namespace convtaux::platform
