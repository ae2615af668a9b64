#pragma once
// The text of a private-profile (INI) file, held line by line so that one
// value can be changed without touching anything else.
//
//   ; comment                  <- a line whose first non-blank is ';'
//   [Param]                    <- a section: name between '[' and the first ']'
//   LabelDevise = "Francs "    <- a key: name before the first '=', value after
//
// Section and key names match without regard to ASCII case.  A value loses
// the blanks (space, tab) around it and then one pair of matching quotes
// (" or ') around the rest, so the line above gives "Francs " with its blank.
// Sections of the same name read as one; the first line of a key wins.
//
//   auto doc = ProfileDocument::Parse("[param]\r\nFFTaux= 6.5 \r\n");
//   doc.Value("Param", "fftaux");            // "6.5"
//   doc.SetValue("Param", "FFTaux", "7");     // line becomes "FFTaux=7\r\n"
//   doc.SetValue("Param", "New", " x");       // "New=\" x\"\r\n" added after it
//
// Lines that are neither (blank lines, comments, lines without '=') are kept
// as they are and ignored by lookups.  Text is UTF-8; the parser looks only at
// ASCII characters, so any bytes pass through unchanged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convtaux::platform {

class ProfileDocument {
public:
    static ProfileDocument Parse(std::string_view text);

    // The value of the first line of `key` in a section named `section`, with
    // blanks and one pair of quotes removed; nothing when there is no such line.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Replaces what follows the '=' on the first line of `key` (the key's own
    // spelling and what precedes the '=' stay).  Without such a line, adds
    // "key=value" after the last key of the first section named `section`, or
    // after the header when it has none; without the section, appends the
    // header and the line at the end.  New lines take the file's first line
    // ending ("\n" when it has none).  A value that reading would change
    // (blanks around it, or a pair of quotes around it) is written inside
    // double quotes, so Value() gives back exactly `value`.
    // The caller checks the three first (IsValidSectionName, IsValidKeyName,
    // IsValidProfileValue): a line break would split the line.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // The whole text, every untouched line byte for byte as parsed.
    std::string Text() const;

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string content;  // without its line ending
        std::string ending;   // "\n", "\r\n" or "" (the last line of a file)
        LineKind kind = LineKind::Other;
        std::string name;     // section or key name, blanks trimmed
    };

    static Line MakeLine(std::string content, std::string ending);
    std::string LineEnding() const;
    // Index of the first key line, or lines_.size().
    std::size_t FindKey(std::string_view section, std::string_view key) const;

    std::string prefix_;  // a UTF-8 byte order mark, kept in front
    std::vector<Line> lines_;
};

// Whether a name can be written so that it reads back: not empty, no blanks
// around it, no line break or NUL, valid UTF-8; a section name holds no ']',
// a key name no '=' and does not start with ';' or '['.
bool IsValidSectionName(std::string_view name);
bool IsValidKeyName(std::string_view name);

// Whether a value can be written: valid UTF-8 without line break or NUL.
bool IsValidProfileValue(std::string_view value);

} // namespace convtaux::platform
