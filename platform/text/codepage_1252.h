#pragma once
// Windows-1252, the 8-bit code page of every text the library stores in its
// status records and task tables, and UTF-8, the encoding of everything else
// on this system (file names, exception messages, terminal output).
//
//   Utf8ToCp1252("Création €")   == "Cr\xE9" "ation \x80"
//   Cp1252ToUtf8("\x80 \xE9")    == "€ é"
//   Utf8ToCp1252("日")            == "?"      (no such character in 1252)
//
// Bytes 0x00-0x7F and 0xA0-0xFF are the code points of the same value.
// 0x80-0x9F hold the typographic characters of the table in the .cpp; the five
// bytes that code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 control of the same value, so every byte string survives a round trip
// through UTF-8.  Text that is not valid UTF-8 gives one '?' per bad byte.

#include <string>
#include <string_view>

namespace convtaux::platform {

// The Windows-1252 form of `utf8`; characters it cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// The UTF-8 form of the Windows-1252 bytes `cp1252`; never fails.
std::string Cp1252ToUtf8(std::string_view cp1252);

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
//   IsValidUtf8("Fran\xc3\xa7" "ais") == true;  IsValidUtf8("Fran\xe7" "ais") == false
bool IsValidUtf8(std::string_view bytes);

// The code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

// Whether two Windows-1252 texts are equal when letter case is ignored
// (A-Z, the accented Latin letters, Š Œ Ž Ÿ and their small forms).
//   Cp1252EqualIgnoringCase("MSG_SERV.EXE", "msg_serv.exe") == true
//   Cp1252EqualIgnoringCase("\xC9T\xC9", "\xE9t\xE9")        == true   (ÉTÉ / été)
bool Cp1252EqualIgnoringCase(std::string_view a, std::string_view b);

} // namespace convtaux::platform
