#pragma once
// The encodings of a private-profile file's bytes, and the one-byte line text
// ProfileDocument works on, so that a save writes back every line it did not
// change byte for byte, in the file's own encoding.
//
//   8-bit files: lines in UTF-8, lines in Windows-1252, or both (a line that
//   is valid UTF-8 is read as UTF-8, any other as Windows-1252), with or
//   without a UTF-8 byte order mark.  The line text is the bytes themselves.
//   UTF-16 files: FF FE or FE FF, or no mark and NUL bytes in every other
//   place.  The line text is the code units in UTF-8, a lone surrogate as the
//   three bytes of its own value, so that it goes back to the same units.
//
//   auto form = DetectProfileForm(bytes);        // the encoding, the mark
//   ProfileLineCodec codec(form);
//   codec.Decode("Fran\xE7" "ais", "K=Fran\xE7" "ais") == "Français"   (a 1252 line)
//   codec.Encode("K=Français")   // "K=Fran\xE7" "ais" in a Windows-1252 file
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/utf8_text.h"

namespace convtaux::platform {

enum class ProfileEncoding {
    EightBit,   // UTF-8 and Windows-1252 lines
    Utf16LittleEndian,
    Utf16BigEndian,
};

struct ProfileForm {
    ProfileEncoding encoding = ProfileEncoding::EightBit;
    std::size_t markLength = 0;   // the byte order mark at the start, as found
    // An 8-bit file without a UTF-8 mark that holds a line that is not UTF-8:
    // new text goes in Windows-1252 where it fits, so the file keeps one code.
    bool windows1252 = false;
};

// The form of a file's bytes.  A UTF-16 file without a byte order mark is
// recognised by its NUL bytes: of its first 128 code units, more than half
// have a NUL high byte and fewer than a quarter a NUL low byte.
ProfileForm DetectProfileForm(std::string_view bytes);

// UTF-16 code units (no mark, an even number of bytes) to line text, and back.
std::string Utf16ToLineText(std::string_view units, Utf16Order order);
std::string LineTextToUtf16(std::string_view text, Utf16Order order);

// Reads and writes the line text of one file.
class ProfileLineCodec {
public:
    ProfileLineCodec() = default;
    explicit ProfileLineCodec(const ProfileForm &form) : form_(form) {}

    // The UTF-8 text of `part`, a piece of the line whose content (without
    // its line ending) is `line`: the line decides between UTF-8 and 1252.
    std::string Decode(std::string_view part, std::string_view line) const;

    // Whether Decode would give back `part` itself (a shortcut for names).
    bool DecodesToItself(std::string_view part, std::string_view line) const;

    // The line text of a whole line's content given in UTF-8, such that
    // Decode(result, result) == utf8: Windows-1252 in a 1252 file when every
    // character fits and the bytes do not read as UTF-8, else UTF-8.
    std::string Encode(std::string_view utf8) const;

    const ProfileForm &Form() const { return form_; }

private:
    ProfileForm form_;
};

} // namespace convtaux::platform
