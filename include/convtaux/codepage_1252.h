#pragma once
// Windows-1252, the 8-bit code page of every text in a status record
// (ErrText, CallPath, ExeName...) and in a task list's names, and UTF-8.
//
//   TPError rec{};
//   FSetError(level, rec, code, Utf8ToCp1252("Création impossible"), 2);
//   std::cout << Cp1252ToUtf8(ShortStringText(rec.ErrText));   // back to UTF-8
//
//   Utf8ToCp1252("Création €")   == "Cr\xE9" "ation \x80"
//   Cp1252ToUtf8("\x80 \xE9")    == "€ é"
//   Utf8ToCp1252("日")            == "?"      (no such character in 1252)
//
// Every byte string survives a round trip through UTF-8: the five bytes the
// code page leaves unassigned map to the C1 control of the same value.
// Text that is not valid UTF-8 gives one '?' per bad byte.

#include <convtaux/export.h>

#include <string>
#include <string_view>

namespace convtaux {

// The Windows-1252 form of `utf8`; characters it cannot hold become '?'.
CONVTAUX_DIAGNOSTICS_EXPORT std::string Utf8ToCp1252(std::string_view utf8);

// The UTF-8 form of the Windows-1252 bytes `cp1252`; never fails.
CONVTAUX_DIAGNOSTICS_EXPORT std::string Cp1252ToUtf8(std::string_view cp1252);

} // namespace convtaux
