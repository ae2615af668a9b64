/*
 * Finds and escapes control bytes in user text: IsControl marks bytes below 0x20 and the byte
 * 0x7F, HasControlByte reports whether any occurs, and Printable copies the text with each such
 * byte written as four characters.
 */
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

bool IsControl(char c)
{
    // The unsigned cast keeps bytes 0x80-0xFF, negative as a signed char, from counting as control
    // bytes.
    return (unsigned char)c < 0x20 || c == 0x7F;
}

} // namespace

bool HasControlByte(std::string_view text)
{
    for (const char c : text) {
        if (IsControl(c))
            return true;
    }
    return false;
}

std::string Printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        if (IsControl(c)) {
            shown += "\\x";
            shown += kHex[(unsigned char)c >> 4];
            shown += kHex[(unsigned char)c & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace convtaux::cli
