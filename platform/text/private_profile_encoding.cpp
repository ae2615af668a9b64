/*
 * Detects how a profile file's bytes are encoded, and decides for each piece of line text whether
 * it is used as it is, read as Windows-1252, or has surrogates replaced. DetectProfileForm checks
 * the UTF-16 marks first, then the NUL patterns, then the UTF-8 mark. ProfileLineCodec keeps the
 * detected form, and its Decode and Encode both rest on IsValidUtf8 so that the text Encode writes
 * decodes back to the same UTF-8.
 */
#include "platform/text/private_profile_encoding.h"

#include <algorithm>
#include <optional>

#include "platform/text/codepage_1252.h"

namespace convtaux::platform {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

bool IsAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The byte order of a UTF-16 text without a mark, told by its NUL bytes.
std::optional<Utf16Order> Utf16OrderByNuls(std::string_view bytes)
{
    // Only the first 128 units are counted. For example, 'A' 00 'B' 00 gives two NULs in second
    // bytes and none in first bytes, so the text is little-endian.
    constexpr std::size_t kUnitsLooked = 128;
    const std::size_t units = std::min(bytes.size() / 2, kUnitsLooked);
    std::size_t firstNuls = 0;
    std::size_t secondNuls = 0;
    for (std::size_t i = 0; i < units; ++i) {
        firstNuls += bytes[2 * i] == '\0' ? 1 : 0;
        secondNuls += bytes[2 * i + 1] == '\0' ? 1 : 0;
    }
    // Empty or one-byte text has no units and is never taken for UTF-16.
    if (units == 0)
        return std::nullopt;
    if (secondNuls * 2 > units && firstNuls * 4 < units)
        return Utf16Order::LittleEndian;
    if (firstNuls * 2 > units && secondNuls * 4 < units)
        return Utf16Order::BigEndian;
    return std::nullopt;
}

// Line text of a UTF-16 file to UTF-8: a lone surrogate (ED A0..BF xx)
// becomes U+FFFD.
std::string ReplaceSurrogates(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The three bytes are skipped together, so one U+FFFD stands for the whole encoded
        // surrogate.
        if (static_cast<unsigned char>(text[i]) == 0xED && i + 2 < text.size()
            && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
            AppendUtf8(out, kReplacementCharacter);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

ProfileForm DetectProfileForm(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16LittleMark))
        return {ProfileEncoding::Utf16LittleEndian, kUtf16LittleMark.size(), false};
    if (bytes.starts_with(kUtf16BigMark))
        return {ProfileEncoding::Utf16BigEndian, kUtf16BigMark.size(), false};
    if (const auto order = Utf16OrderByNuls(bytes)) {
        return {*order == Utf16Order::LittleEndian ? ProfileEncoding::Utf16LittleEndian
                                                   : ProfileEncoding::Utf16BigEndian,
                0, false};
    }
    if (bytes.starts_with(kUtf8Mark))
        return {ProfileEncoding::EightBit, kUtf8Mark.size(), false};
    // With no mark, invalid UTF-8 anywhere in the file makes new text lean to Windows-1252.
    return {ProfileEncoding::EightBit, 0, !IsValidUtf8(bytes)};
}

std::string Utf16ToLineText(std::string_view units, Utf16Order order)
{
    return Utf16ToUtf8(units, order, LoneSurrogate::Keep);
}

std::string LineTextToUtf16(std::string_view text, Utf16Order order)
{
    return Utf8ToUtf16(text, order);
}

bool ProfileLineCodec::DecodesToItself(std::string_view part, std::string_view line) const
{
    if (IsAscii(part))
        return true;
    if (form_.encoding != ProfileEncoding::EightBit)
        return IsValidUtf8(part);
    // In 8-bit files the whole line decides, not the part: a part that is valid UTF-8 inside a
    // line that is not valid is still decoded as 1252.
    return IsValidUtf8(line);
}

std::string ProfileLineCodec::Decode(std::string_view part, std::string_view line) const
{
    if (DecodesToItself(part, line))
        return std::string(part);
    // This is reached only when the part is not valid UTF-8. The surrogates kept by
    // Utf16ToLineText are what ReplaceSurrogates turns into U+FFFD here.
    if (form_.encoding != ProfileEncoding::EightBit)
        return ReplaceSurrogates(part);
    return Cp1252ToUtf8(part);
}

std::string ProfileLineCodec::Encode(std::string_view utf8) const
{
    if (form_.windows1252 && !IsAscii(utf8)) {
        std::string cp1252 = Utf8ToCp1252(utf8);
        // Every character fits, and the line does not read as UTF-8 instead.
        if (Cp1252ToUtf8(cp1252) == utf8 && !IsValidUtf8(cp1252))
            return cp1252;
    }
    return std::string(utf8);
}

} // namespace convtaux::platform
