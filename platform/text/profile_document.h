#pragma once
// The text of a private-profile (INI) file, kept as one buffer with an index
// of its sections, so that one value can be read or changed without touching
// anything else and a large file costs little more than its own size.
//
//   ; comment                  <- a line whose first non-blank is ';'
//   [Param]                    <- a section: name between '[' and the first ']'
//   LabelDevise = "Francs "    <- a key: name before the first '=', value after
//
// Section and key names match without regard to ASCII case.  A value ends at
// its first NUL or CR (what a C string of the line would hold), then loses the
// blanks (space, tab) around it and one pair of matching quotes (" or ')
// around the rest, so the line above gives "Francs " with its blank.
// Sections of the same name read as one; the first line of a key wins.
// Lines end with "\n" or "\r\n"; the last line may end with a lone "\r" or
// with nothing.
//
//   auto doc = ProfileDocument::Parse("[param]\r\nFFTaux= 6.5 \r\n");
//   doc.Value("Param", "fftaux");            // "6.5"
//   doc.SetValue("Param", "FFTaux", "7");     // line becomes "FFTaux=7\r\n"
//   doc.SetValue("Param", "New", " x");       // "New=\" x\"\r\n" added after it
//
// Lines that are neither (blank lines, comments, lines without '=') are kept
// as they are and ignored by lookups.
//
// The document holds the file's bytes in their own encoding
// (private_profile_encoding.h): names and values given and returned are
// UTF-8, and a change writes only its own line, in the file's encoding
// (Windows-1252 in a 1252 file where the text fits, UTF-16 in a UTF-16 file),
// so every other line goes back to the file byte for byte.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/private_profile_encoding.h"

namespace convtaux::platform {

class ProfileDocument {
public:
    // `bytes`: a whole file, in any of the encodings above.
    static ProfileDocument Parse(std::string bytes);

    // The value of the first line of `key` in a section named `section`, as
    // described above; nothing when there is no such line.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Replaces what follows the '=' on the first line of `key` (the key's own
    // spelling, what precedes the '=' and the line ending stay).  Without such
    // a line, adds "key=value" after the last key of the first section named
    // `section`, or after the header when it has none; without the section,
    // appends the header and the line at the end.  New lines take the file's
    // first line ending ("\n" when it has none); a last line without a line
    // ending gets one first (a lone "\r" becomes "\r\n").  A value that
    // reading would change (blanks around it, or a pair of quotes around it)
    // is written inside double quotes, so Value() gives back exactly `value`.
    // The caller checks the three first (IsValidSectionName, IsValidKeyName,
    // IsValidProfileValue): a line break would split the line.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes, every untouched line byte for byte as parsed, its
    // byte order mark (or none) as found.
    std::string Text() const;
    // The same bytes as pieces to write one after the other, without a copy
    // of an 8-bit file; `storage` keeps what had to be made (a UTF-16 body).
    std::array<std::string_view, 3> FilePieces(std::string &storage) const;

    const ProfileForm &Form() const { return codec_.Form(); }

private:
    struct Section {
        std::size_t header = 0;  // offset of the header line
        std::size_t body = 0;    // offset of the line after it
        std::size_t end = 0;     // offset of the next header, or the text's end
        std::string name;        // UTF-8, blanks trimmed
    };
    struct KeyLine {
        std::size_t begin;       // the line's first byte
        std::size_t valueBegin;  // just after the '='
        std::size_t contentEnd;  // before the line ending
        std::size_t end;         // after the line ending
    };

    std::optional<KeyLine> FindKey(std::string_view section, std::string_view key) const;
    // Whether `name`, a piece of the line `line`, is `wanted` without regard to case.
    bool NameIs(std::string_view name, std::string_view line, std::string_view wanted) const;
    std::string LineEnding() const;
    // Replaces `length` bytes at `offset` by `text` and moves the sections.
    void Splice(std::size_t offset, std::size_t length, std::string_view text);

    ProfileLineCodec codec_;
    std::string prefix_;   // the byte order mark as found, or nothing
    std::string text_;     // line text (private_profile_encoding.h)
    std::string suffix_;   // a last odd byte of a UTF-16 file
    std::vector<Section> sections_;
};

// Whether a name can be written so that it reads back: not empty, no blanks
// around it, no line break or NUL, valid UTF-8; a section name holds no ']',
// a key name no '=' and does not start with ';' or '['.
bool IsValidSectionName(std::string_view name);
bool IsValidKeyName(std::string_view name);

// Whether a value can be written: valid UTF-8 without line break or NUL.
bool IsValidProfileValue(std::string_view value);

} // namespace convtaux::platform
