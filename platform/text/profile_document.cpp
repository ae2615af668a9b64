/*
 * Parses a profile file into one line text plus section offsets, answers lookups by scanning
 * lines, and edits by splicing text so that untouched bytes stay as they were. Parse keeps the
 * mark in prefix_ and a stray odd UTF-16 byte in suffix_, and records each section's header, body
 * and end offsets. FindKey and SetValue read those offsets, and Splice shifts them after every
 * change. Text rebuilds the file from the prefix, the re-encoded line text and the suffix.
 */
#include "platform/text/profile_document.h"

#include <algorithm>

#include "platform/text/codepage_1252.h"

namespace convtaux::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Only a matching pair counts: 'x' is quoted, but 'x" is not, and a lone quote character is too
// short.
bool HasQuotePair(std::string_view s)
{
    return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back();
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The explicit length of 3 keeps the NUL in the set; the plain literal would stop before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsValidName(std::string_view name)
{
    // Names with blanks at either edge are refused because lookups trim names, so such a name
    // could never be found again.
    return !name.empty() && Trim(name).size() == name.size() && !HasLineBreakOrNul(name)
           && IsValidUtf8(name);
}

// One line of the text: [begin, contentEnd) is its content, [contentEnd, end)
// its line ending ("\n", "\r\n", or on the last line "\r" or nothing).
struct LineSpan {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

LineSpan LineAt(std::string_view text, std::size_t begin)
{
    const std::size_t newline = text.find('\n', begin);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
    // A '\r' just before '\n' belongs to the line ending: "a=1\r\n" starting at 0 gives content
    // [0,3) and end 5.
    if (contentEnd > begin && text[contentEnd - 1] == '\r')
        --contentEnd;
    return {begin, contentEnd, end};
}

// The section name of a header line's content, or nothing.
std::optional<std::string_view> HeaderName(std::string_view content)
{
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    // The name ends at the first ']' and trimmed text after it is ignored, so "[ Main ] x" gives
    // "Main".
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

// The position of the '=' of a key line's content, or npos for other lines.
std::size_t KeyEquals(std::string_view content, std::string_view *name)
{
    const std::string_view trimmed = Trim(content);
    // Lines starting with ';' or '[' are never keys, even when they hold '='.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::string_view::npos;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return std::string_view::npos;
    *name = Trim(content.substr(0, equals));
    return name->empty() ? std::string_view::npos : equals;
}

Utf16Order Utf16OrderOf(ProfileEncoding encoding)
{
    return encoding == ProfileEncoding::Utf16BigEndian ? Utf16Order::BigEndian : Utf16Order::LittleEndian;
}

} // namespace

ProfileDocument ProfileDocument::Parse(std::string bytes)
{
    ProfileDocument doc;
    const ProfileForm form = DetectProfileForm(bytes);
    doc.codec_ = ProfileLineCodec(form);
    doc.prefix_ = bytes.substr(0, form.markLength);
    if (form.encoding == ProfileEncoding::EightBit) {
        bytes.erase(0, form.markLength);
        doc.text_ = std::move(bytes);
    } else {
        std::string_view units = std::string_view(bytes).substr(form.markLength);
        // A trailing odd byte is not a code unit; it is kept in suffix_ and written back unchanged
        // by Text.
        if (units.size() % 2 != 0) {
            doc.suffix_ = units.back();
            units.remove_suffix(1);
        }
        doc.text_ = Utf16ToLineText(units, Utf16OrderOf(form.encoding));
    }
    const std::string_view all = doc.text_;
    for (std::size_t begin = 0; begin < all.size();) {
        const LineSpan line = LineAt(all, begin);
        const std::string_view content = all.substr(line.begin, line.contentEnd - line.begin);
        if (const auto name = HeaderName(content)) {
            // Each new header closes the previous section at its own start; the last section runs
            // to the end of the text.
            if (!doc.sections_.empty())
                doc.sections_.back().end = line.begin;
            doc.sections_.push_back({line.begin, line.end, all.size(), doc.codec_.Decode(*name, content)});
        }
        begin = line.end;
    }
    return doc;
}

bool ProfileDocument::NameIs(std::string_view name, std::string_view line, std::string_view wanted) const
{
    if (codec_.DecodesToItself(name, line))
        return EqualsIgnoringCase(name, wanted);
    return EqualsIgnoringCase(codec_.Decode(name, line), wanted);
}

std::optional<ProfileDocument::KeyLine> ProfileDocument::FindKey(std::string_view section,
                                                                 std::string_view key) const
{
    const std::string_view all = text_;
    // Every section with a matching name is searched in order, and the first matching key line
    // wins.
    for (const Section &s : sections_) {
        if (!EqualsIgnoringCase(s.name, section))
            continue;
        for (std::size_t begin = s.body; begin < s.end;) {
            const LineSpan line = LineAt(all, begin);
            std::string_view name;
            const std::string_view content = all.substr(line.begin, line.contentEnd - line.begin);
            const std::size_t equals = KeyEquals(content, &name);
            if (equals != std::string_view::npos && NameIs(name, content, key))
                return KeyLine{line.begin, line.begin + equals + 1, line.contentEnd, line.end};
            begin = line.end;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const
{
    const std::optional<KeyLine> line = FindKey(section, key);
    if (!line)
        return std::nullopt;
    std::string_view value = std::string_view(text_).substr(line->valueBegin,
                                                            line->contentEnd - line->valueBegin);
    // The value is cut at a NUL or '\r', trimmed, and stripped of one matching quote pair, so "a
    // b" in quotes with blanks around it gives a b.
    value = value.substr(0, value.find_first_of(std::string_view("\0\r", 2)));
    value = Trim(value);
    if (HasQuotePair(value))
        value = value.substr(1, value.size() - 2);
    return codec_.Decode(value, std::string_view(text_).substr(line->begin, line->contentEnd - line->begin));
}

std::string ProfileDocument::LineEnding() const
{
    const std::size_t newline = text_.find('\n');
    if (newline == std::string::npos)
        return "\n";
    // New lines copy the first line ending in the text; text without one gets "\n".
    return newline > 0 && text_[newline - 1] == '\r' ? "\r\n" : "\n";
}

void ProfileDocument::Splice(std::size_t offset, std::size_t length, std::string_view text)
{
    text_.replace(offset, length, text);
    // delta is negative when the text shrinks: replacing 5 bytes with 2 moves later positions back
    // by 3.
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(length);
    const auto move = [delta](std::size_t &position) {
        position = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + delta);
    };
    // Text inserted where a section's body begins belongs to that body; text
    // inserted where a header begins goes before that section.
    for (Section &s : sections_) {
        // For an insertion at offset 10 with length 0, a header at 10 moves but a body at 10
        // stays, so a key added at a body's start lands inside that body.
        if (s.header >= offset + length)
            move(s.header);
        if (s.body > offset)
            move(s.body);
        if (s.end >= offset + length)
            move(s.end);
    }
}

void ProfileDocument::SetValue(std::string_view section, std::string_view key,
                               std::string_view value)
{
    std::string written(value);
    // Values with blanks at either edge, or that already look quoted, get quotes, so Value's trim
    // and quote removal give them back; " x" is stored with quotes around it.
    if (Trim(value).size() != value.size() || HasQuotePair(value))
        written = '"' + written + '"';

    if (const std::optional<KeyLine> line = FindKey(section, key)) {
        // The line is written again in one encoding; its key's bytes stay
        // unless its encoding must change for the value.
        const std::string_view all = text_;
        const std::string_view content = all.substr(line->begin, line->contentEnd - line->begin);
        const std::string_view keyPart = all.substr(line->begin, line->valueBegin - line->begin);
        // The key and the new value are re-encoded together, because Encode picks one encoding for
        // the whole line.
        const std::string newContent = codec_.Encode(codec_.Decode(keyPart, content) + written);
        Splice(line->begin, content.size(), newContent);
        return;
    }

    const std::string ending = LineEnding();
    const auto header = std::ranges::find_if(sections_, [&](const Section &s) {
        return EqualsIgnoringCase(s.name, section);
    });
    std::size_t insertAt = text_.size();
    if (header != sections_.end()) {
        insertAt = header->body;
        // The new key goes after the section's last key line, or right after its header when the
        // section has none, so any comments after the last key stay after it.
        for (std::size_t begin = header->body; begin < header->end;) {
            const LineSpan line = LineAt(text_, begin);
            std::string_view name;
            if (KeyEquals(std::string_view(text_).substr(line.begin, line.contentEnd - line.begin), &name)
                != std::string_view::npos)
                insertAt = line.end;
            begin = line.end;
        }
    }

    // A last line without "\n" first gets its line ending.
    std::string added;
    if (insertAt == text_.size() && !text_.empty() && text_.back() != '\n')
        added = text_.back() == '\r' ? "\n" : ending;
    // headerAt and bodyAt are offsets in the text after the splice, counted from the pieces added
    // before them.
    const std::size_t headerAt = insertAt + added.size();
    if (header == sections_.end())
        added += codec_.Encode("[" + std::string(section) + "]") + ending;
    const std::size_t bodyAt = insertAt + added.size();
    added += codec_.Encode(std::string(key) + "=" + written) + ending;
    Splice(insertAt, 0, added);
    if (header == sections_.end()) {
        // The new section is appended last, so it closes the previous last section at its header.
        if (!sections_.empty())
            sections_.back().end = headerAt;
        sections_.push_back({headerAt, bodyAt, text_.size(), std::string(section)});
    }
}

std::array<std::string_view, 3> ProfileDocument::FilePieces(std::string &storage) const
{
    const ProfileEncoding encoding = codec_.Form().encoding;
    // 8-bit text goes out as it is, while UTF-16 text is encoded into storage, which must outlive
    // the returned views.
    if (encoding == ProfileEncoding::EightBit)
        return {prefix_, text_, suffix_};
    storage = LineTextToUtf16(text_, Utf16OrderOf(encoding));
    return {prefix_, storage, suffix_};
}

std::string ProfileDocument::Text() const
{
    std::string storage;
    std::string text;
    for (const std::string_view piece : FilePieces(storage))
        text += piece;
    return text;
}

bool IsValidSectionName(std::string_view name)
{
    return IsValidName(name) && name.find(']') == std::string_view::npos;
}

bool IsValidKeyName(std::string_view name)
{
    // A key starting with ';' or '[' would be read back as a comment or a header.
    return IsValidName(name) && name.find('=') == std::string_view::npos && name.front() != ';'
           && name.front() != '[';
}

bool IsValidProfileValue(std::string_view value)
{
    return !HasLineBreakOrNul(value) && IsValidUtf8(value);
}

} // namespace convtaux::platform
