/*
 * Counts UTF-8 characters and cuts text to a given number of them, looking only at whether each
 * byte continues a sequence, so text is never decoded and a cut never splits a character.
 */
#include "platform/utf8_text.h"

namespace convtaux::platform {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::size_t CountUtf8(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += IsContinuation(c) ? 0 : 1;
    return count;
}

std::string CutUtf8(std::string_view text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i]) && characters++ == maxCharacters)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

} // namespace convtaux::platform
