#pragma once
// Cutting UTF-8 text by characters (code points), never inside one, and
// reading UTF-16 text into UTF-8.
//
//   CutUtf8("Français", 4)  == "Fran"
//   CutUtf8("Français", 5)  == "Franç"     (6 bytes)
//   CountUtf8("Français")   == 8
//   Utf16ToUtf8("F\0r\0\xE7\0", Utf16Order::LittleEndian) == "Fr\xC3\xA7"   ("Frç")
#include <cstddef>
#include <string>
#include <string_view>

namespace convtaux::platform {

// Number of characters: the bytes that do not continue a sequence.
std::size_t CountUtf8(std::string_view text);

// The first `maxCharacters` characters of `text` (all of it when shorter).
std::string CutUtf8(std::string_view text, std::size_t maxCharacters);

// What stands for a character that cannot be read (U+FFFD).
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the UTF-8 bytes of code point `cp` (any value up to U+10FFFF).
void AppendUtf8(std::string &out, char32_t cp);

enum class Utf16Order { LittleEndian, BigEndian };

// What becomes of a surrogate code unit without its other half.
enum class LoneSurrogate {
    Replace,  // U+FFFD: valid UTF-8
    Keep,     // the three bytes of its own value, which Utf8ToUtf16 gives back
};

// The UTF-8 form of UTF-16 code units (no byte order mark expected).  A lone
// surrogate is replaced or kept as asked, a last odd byte becomes U+FFFD;
// never fails.
std::string Utf16ToUtf8(std::string_view bytes, Utf16Order order,
                        LoneSurrogate lone = LoneSurrogate::Replace);

// The UTF-16 code units of UTF-8 text, lone surrogates kept as above.  A
// sequence cut short at the end becomes U+FFFD.
//   Utf8ToUtf16(Utf16ToUtf8(units, order, LoneSurrogate::Keep), order) == units
//   (for an even number of bytes)
std::string Utf8ToUtf16(std::string_view text, Utf16Order order);

} // namespace convtaux::platform
