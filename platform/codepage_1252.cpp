/*
 * Converts between Windows-1252 bytes and UTF-8, and checks UTF-8. Decoding maps bytes 80..9F
 * through kHighControls and every other byte to the same code point. Encoding runs DecodeUtf8 over
 * the input, maps each code point back to a byte with EncodeCp1252, and emits '?' wherever either
 * step gives nothing.
 */
#include "platform/codepage_1252.h"

#include <array>
#include <cstdint>
#include <optional>

namespace convtaux::platform {
namespace {

// Characters of the bytes 80..9F; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Picks 1 to 4 bytes by code point size; for example U+20AC gives E0|2, 80|02 and 80|2C, that is
// E2 82 AC.
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one well-formed sequence at `pos` and moves past it; on a malformed
// one returns nothing and moves past its first byte.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t &pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only start an overlong two-byte form; overlong
    // three- and four-byte forms are caught by the minimum check below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2; c = lead & 0x1F; minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; c = lead & 0x0F; minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; c = lead & 0x07; minimum = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    // A sequence cut off by the end of the string is malformed, so s is never read past its size.
    if (pos + length > s.size()) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is examined again
            // as a start of its own; a stray continuation byte then fails again, which gives one
            // '?' per byte.
            ++pos;
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // This rejects overlong forms (E0 80 80 decodes to 0, below 0x800), UTF-16 surrogates, and F4
    // leads that decode above U+10FFFF.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return c;
}

std::optional<char> EncodeCp1252(char32_t c)
{
    // Bytes below 80 and from A0 to FF are identical to their code points; code points 80..9F
    // reach a byte only through the table, so for example U+0085 has no byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // Linear search of the 32 entries; the index gives the byte, so U+20AC at index 0 becomes
    // 0x80.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Reserves a guess with a quarter extra for multi-byte characters; it only sizes the buffer
    // ahead.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
        const std::optional<char> b = c ? EncodeCp1252(*c) : std::nullopt;
        // Malformed input and characters the page lacks both become '?'.
        out += b.value_or('?');
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Stops at the first malformed sequence.
        if (!DecodeUtf8(bytes, pos))
            return false;
    }
    return true;
}

} // namespace convtaux::platform
