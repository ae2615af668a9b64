#pragma once
// Private-profile (INI) files: values read or written by section and key.
// The rules of the text (names without regard to case, blanks and one pair of
// quotes around values, ";" comments, the first of duplicate keys, a value
// ending at a NUL) are those of ProfileDocument.
//
//   // Convtaux.ini:  [Param]\r\n  LabelDevise = 'Mark ALLEMAND'\r\n
//   PrivateProfileFile ini(path);                     // reads the file once
//   ini.Read("param", "labeldevise", "?")  == "Mark ALLEMAND"
//   ini.Read("Param", "FFTaux", "6.55957") == "6.55957"
//   if (const auto written = ini.Write("Param", "FFTaux", "1.95583"); !written)
//       ...;   // written.error().call (the step), .code; the file is as it was
//
// Encoding (private_profile_encoding.h), chosen line by line: a line that is
// valid UTF-8 is read as UTF-8, any other as Windows-1252 (files from the old
// platform).  A UTF-8 byte order mark is skipped (and kept by writes).  A file
// that starts with a UTF-16 byte order mark (FF FE or FE FF, as Windows
// editors write), or has none but NUL bytes in every other place, is UTF-16.
// Names and values are UTF-8.  A write changes only the bytes of its own key's
// line (and of its section's header when it adds one), in the file's
// encoding: Windows-1252 in a 1252 file where every character fits (else
// that line in UTF-8), UTF-16 with the file's byte order in a UTF-16 file;
// every other line stays byte for byte.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/file_write_step.h"
#include "platform/text/profile_document.h"

namespace convtaux::platform {

// Values are read through a buffer of this many characters, its terminator
// included: a longer value is cut to its first 1023 characters.
inline constexpr std::size_t kProfileBufferSize = 1024;

// One profile file, read once when the object is made; every Write replaces
// the file on disk.
class PrivateProfileFile {
public:
    // Reads `file`; a missing or unreadable file reads as empty.
    explicit PrivateProfileFile(std::filesystem::path file);

    // The value of `key` in `section`, or `defaultValue` when the file, the
    // section or the key is missing or the file cannot be read; either goes
    // through the buffer cut.
    std::string Read(std::string_view section, std::string_view key,
                     std::string_view defaultValue) const;

    // Sets `key` in `section` to `value` and changes nothing else in the file:
    // the key's line is changed in place, or the key (and its section) added;
    // other lines, their order and their line endings stay.  The file is
    // replaced whole through ReplaceFileContents (written in place when its
    // folder refuses a temporary file), so a failure leaves it as it was (the
    // change stays in this object and goes out with the next write).
    // A missing file is created; a file that exists but could not be read is
    // not overwritten (file_write_step::kReadOldFile).  Names and values that
    // cannot be written as asked (line breaks, invalid UTF-8, see
    // IsValidKeyName) fail with file_write_step::kCheckArguments and
    // EINVAL.
    [[nodiscard]] SysResult<void> Write(std::string_view section, std::string_view key,
                                        std::string_view value);

private:
    std::filesystem::path file_;
    SysResult<void> read_;  // fails when the file exists but could not be read
    ProfileDocument document_;
};

// One read or one write of a file, each opening it anew.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::filesystem::path &file);
[[nodiscard]] SysResult<void> WriteProfileString(std::string_view section, std::string_view key,
                                                 std::string_view value,
                                                 const std::filesystem::path &file);

} // namespace convtaux::platform
