/*
 * Keeps an INI text as a list of lines, each holding its content, its own line ending and a kind
 * (section header, key or other) with the name it carries, plus a leading UTF-8 byte order mark.
 * Parse splits and classifies; Value and SetValue locate a key through FindKey's ordered scan;
 * Text joins contents and endings again, so untouched lines come out exactly as read.
 * WriteProfileString runs the Is*Name checks before SetValue so a written line parses back to the
 * same key.
 */
#include "platform/profile_document.h"

#include <algorithm>

#include "platform/codepage_1252.h"

namespace convtaux::platform {
namespace {

// Kept apart in prefix_ so it is written back and does not hide a first "[section]" line from the
// '[' test.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// Only matching quotes form a pair: "a' has none, and a lone quote is too short.
bool HasQuotePair(std::string_view s)
{
    return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back();
}

// ASCII letters only; bytes of multi-byte UTF-8 compare exactly, so "É" and "é" differ.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The explicit length of 3 puts the NUL into the set; a plain literal would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsValidName(std::string_view name)
{
    // Outer blanks are refused because parsing trims names, so such a key could never be found
    // again.
    return !name.empty() && Trim(name).size() == name.size() && !HasLineBreakOrNul(name)
           && IsValidUtf8(name);
}

} // namespace

ProfileDocument ProfileDocument::Parse(std::string_view text)
{
    ProfileDocument doc;
    if (text.starts_with(kByteOrderMark)) {
        doc.prefix_ = kByteOrderMark;
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        // A last line without newline gets an empty ending; text ending in "\n" adds no empty
        // line.
        if (newline == std::string_view::npos) {
            doc.lines_.push_back(MakeLine(std::string(text), ""));
            break;
        }
        std::string_view content = text.substr(0, newline);
        std::string ending = "\n";
        // Only a CR right before LF is an ending: "a=1\r\nb=2" gives "a=1" with "\r\n" and "b=2"
        // with "".
        if (content.ends_with('\r')) {
            content.remove_suffix(1);
            ending = "\r\n";
        }
        doc.lines_.push_back(MakeLine(std::string(content), std::move(ending)));
        text.remove_prefix(newline + 1);
    }
    return doc;
}

ProfileDocument::Line ProfileDocument::MakeLine(std::string content, std::string ending)
{
    Line line{std::move(content), std::move(ending), LineKind::Other, {}};
    const std::string_view trimmed = Trim(line.content);
    if (trimmed.empty() || trimmed.front() == ';')
        return line;
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        // A '[' line without ']' stays Other, and text after ']' is ignored: "[Param] x" names
        // section "Param".
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
        return line;
    }
    // The name is what precedes the first '=', so "a = b=c" is key "a"; "=x" has no name and stays
    // Other.
    const std::size_t equals = line.content.find('=');
    if (equals == std::string::npos)
        return line;
    const std::string_view name = Trim(std::string_view(line.content).substr(0, equals));
    if (!name.empty()) {
        line.kind = LineKind::Key;
        line.name = name;
    }
    return line;
}

std::size_t ProfileDocument::FindKey(std::string_view section, std::string_view key) const
{
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        // Each header opens or closes the search, so a section repeated later is searched too and
        // the first matching key wins.
        if (line.kind == LineKind::Section)
            inSection = EqualsIgnoringCase(line.name, section);
        else if (inSection && line.kind == LineKind::Key && EqualsIgnoringCase(line.name, key))
            return i;
    }
    return lines_.size();
}

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const
{
    const std::size_t index = FindKey(section, key);
    if (index == lines_.size())
        return std::nullopt;
    const std::string &content = lines_[index].content;
    // Key lines always contain '='. The value is trimmed and loses one quote pair: "  'Mark
    // ALLEMAND' " gives Mark ALLEMAND.
    std::string_view value = Trim(std::string_view(content).substr(content.find('=') + 1));
    if (HasQuotePair(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string ProfileDocument::LineEnding() const
{
    for (const Line &line : lines_) {
        if (!line.ending.empty())
            return line.ending;
    }
    // A text with no ending at all, empty or a single line, uses "\n".
    return "\n";
}

void ProfileDocument::SetValue(std::string_view section, std::string_view key,
                               std::string_view value)
{
    std::string written(value);
    // Quoted when reading would change it: " x" is written "\" x\"" and 'a' as "'a'" in double
    // quotes, which Value reads back unchanged.
    if (Trim(value).size() != value.size() || HasQuotePair(value))
        written = '"' + written + '"';

    const std::size_t index = FindKey(section, key);
    if (index != lines_.size()) {
        std::string &content = lines_[index].content;
        // Everything after the first '=' is replaced, keeping the name's spelling and spacing:
        // "LabelDevise = old" becomes "LabelDevise =new".
        content.resize(content.find('=') + 1);
        content += written;
        return;
    }

    const std::string ending = LineEnding();
    const auto header = std::ranges::find_if(lines_, [&](const Line &line) {
        return line.kind == LineKind::Section && EqualsIgnoringCase(line.name, section);
    });
    std::size_t insertAt = lines_.size();
    if (header != lines_.end()) {
        insertAt = static_cast<std::size_t>(header - lines_.begin()) + 1;
        // The key goes after the section's last key, before trailing comments or blanks: header 0,
        // key 1, blank 2 gives insertAt 2.
        for (std::size_t i = insertAt; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            if (lines_[i].kind == LineKind::Key)
                insertAt = i + 1;
        }
    }
    // A last line without ending gets one so the new line does not join it.
    if (insertAt > 0 && lines_[insertAt - 1].ending.empty())
        lines_[insertAt - 1].ending = ending;

    std::vector<Line> added;
    // A missing section is added at the end, header spelled as the caller gave it.
    if (header == lines_.end())
        added.push_back(MakeLine("[" + std::string(section) + "]", ending));
    added.push_back(MakeLine(std::string(key) + "=" + written, ending));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
}

std::string ProfileDocument::Text() const
{
    std::string text = prefix_;
    for (const Line &line : lines_) {
        text += line.content;
        text += line.ending;
    }
    return text;
}

bool IsValidSectionName(std::string_view name)
{
    return IsValidName(name) && name.find(']') == std::string_view::npos;
}

bool IsValidKeyName(std::string_view name)
{
    // '=' would split the key, and a leading ';' or '[' would make the line a comment or a header.
    return IsValidName(name) && name.find('=') == std::string_view::npos && name.front() != ';'
           && name.front() != '[';
}

bool IsValidProfileValue(std::string_view value)
{
    // Values may hold '=', ';' and quotes; only line breaks and NUL would break the line.
    return !HasLineBreakOrNul(value) && IsValidUtf8(value);
}

} // namespace convtaux::platform
