/*
 * Converts between UTF-8 and UTF-16 code units and counts or cuts UTF-8 text by code point.
 * Counting and cutting only ask whether each byte continues a sequence, so they never decode. The
 * two converters meet in AppendUtf8: Utf16ToUtf8 sends it every unit or joined pair, and
 * Utf8ToUtf16 undoes that encoding, a kept lone surrogate included.
 */
#include "platform/text/utf8_text.h"

namespace convtaux::platform {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

void AppendUtf8(std::string &out, char32_t cp)
{
    // For ç (U+00E7) the two-byte branch gives 0xC0|3 = 0xC3 and then 0x80|0x27 = 0xA7. A
    // surrogate value takes the three-byte branch like any other value below 0x10000.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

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
        // The count is compared before it is raised, so the cut falls on the lead byte of
        // character maxCharacters+1. For "Français" and 4 that is the 'ç' at index 4, which gives
        // "Fran".
        if (!IsContinuation(text[i]) && characters++ == maxCharacters)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string Utf16ToUtf8(std::string_view bytes, Utf16Order order, LoneSurrogate lone)
{
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return order == Utf16Order::LittleEndian ? char32_t(first | (second << 8))
                                                 : char32_t((first << 8) | second);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        // A pair joins into one code point: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // U+1F600. A high surrogate in the last unit has no partner and is lone.
        if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if ((IsHighSurrogate(u) || IsLowSurrogate(u)) && lone == LoneSurrogate::Replace) {
            AppendUtf8(out, kReplacementCharacter);
        } else {
            AppendUtf8(out, u);
        }
    }
    if (bytes.size() % 2 != 0)
        AppendUtf8(out, kReplacementCharacter);
    return out;
}

std::string Utf8ToUtf16(std::string_view text, Utf16Order order)
{
    std::string out;
    out.reserve(text.size() * 2);
    const auto append = [&](char32_t unit) {
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        const char low = static_cast<char>(unit & 0xFF);
        out += order == Utf16Order::LittleEndian ? low : high;
        out += order == Utf16Order::LittleEndian ? high : low;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size()) {
            append(kReplacementCharacter);
            break;
        }
        // The lead byte fixes the length, and 0x7F >> length masks its payload bits: 0x1F, 0x0F or
        // 0x07 for two to four bytes.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // This is the reverse of the join in Utf16ToUtf8. 0x1F600 - 0x10000 = 0xF600 gives D83D
        // and DE00, while anything below, a kept surrogate included, stays one unit.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            append(0xD800 + (cp >> 10));
            append(0xDC00 + (cp & 0x3FF));
        } else {
            append(cp);
        }
        i += length;
    }
    return out;
}

} // namespace convtaux::platform
