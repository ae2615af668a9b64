#pragma once
// User text inside a message: control bytes (NUL, tab, line ends...) are
// shown escaped, so that a message stays on one line and nothing after a NUL
// is lost.
//   Printable(std::string("1\0x", 3)) == "1\\x00x"     Printable("abc") == "abc"
#include <string>
#include <string_view>

namespace convtaux::cli {

bool HasControlByte(std::string_view text);

// Bytes 0x00-0x1F and 0x7F as "\xNN" (two upper-case hexadecimal digits);
// every other byte as it is.
std::string Printable(std::string_view text);

} // namespace convtaux::cli
