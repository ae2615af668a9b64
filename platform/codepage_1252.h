#pragma once
// Windows-1252, the 8-bit code page of files written on the old platform, to
// and from UTF-8.
//
//   Cp1252ToUtf8("Fran\xe7" "ais")   == "Fran\xc3\xa7" "ais"   ("Français")
//   Cp1252ToUtf8("\x80")             == "\xe2\x82\xac"         ("€")
//   Utf8ToCp1252("\xe2\x82\xac 5")   == "\x80 5"
//   Utf8ToCp1252("\xe2\x86\x92")     == "?"                    ("→" has no byte)
//   IsValidUtf8("Fran\xe7" "ais")    == false
//
// The five bytes the code page leaves undefined (81 8D 8F 90 9D) stand for the
// control characters U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte
// string survives Cp1252ToUtf8 followed by Utf8ToCp1252 unchanged.
#include <string>
#include <string_view>

namespace convtaux::platform {

// Every byte becomes one character; never fails.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters the code page lacks, and bytes that are not valid UTF-8 (one per
// byte), become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);

} // namespace convtaux::platform
