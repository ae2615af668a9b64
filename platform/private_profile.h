#pragma once
// Private-profile (INI) files: one value read or written by section and key.
// The rules of the text (names without regard to case, blanks and one pair of
// quotes around values, ";" comments, the first of duplicate keys) are those
// of ProfileDocument.
//
//   // Convtaux.ini:  [Param]\r\n  LabelDevise = 'Mark ALLEMAND'\r\n
//   ReadProfileString("param", "labeldevise", "?", ini)  == "Mark ALLEMAND"
//   ReadProfileString("Param", "FFTaux", "6.55957", ini) == "6.55957"
//   if (auto error = WriteProfileString("Param", "FFTaux", "1.95583", ini))
//       ...;   // error->step, error->code; the file is as it was
//
// Encoding: the file is read as UTF-8, or as Windows-1252 when its bytes are
// not valid UTF-8 (files from the old platform); names and values are UTF-8.
// A write stores the whole file as UTF-8, so a Windows-1252 file is converted
// by its first write.
//
// Every call opens and closes the file; nothing is cached.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_write_error.h"

namespace convtaux::platform {

// Values are read through a buffer of this many characters, its terminator
// included: a longer value is cut to its first 1023 characters.
inline constexpr std::size_t kProfileBufferSize = 1024;

// The value of `key` in `section`, or `defaultValue` when the file, the
// section or the key is missing or the file cannot be read; either goes
// through the buffer cut.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::filesystem::path &file);

// Sets `key` in `section` to `value` and changes nothing else in the file: the
// key's line is changed in place, or the key (and its section) added; other
// lines, their order and their line endings stay.  The file is replaced
// whole through ReplaceFileContents, so a failure leaves it as it was.
// A missing file is created; a file that exists but cannot be read is not
// overwritten (FileWriteStep::ReadOldFile).  Names and values that cannot be
// written as asked (line breaks, invalid UTF-8, see IsValidKeyName) fail with
// FileWriteStep::CheckArguments and std::errc::invalid_argument.
// Nothing on success.
[[nodiscard]] std::optional<FileWriteError> WriteProfileString(std::string_view section,
                                                               std::string_view key,
                                                               std::string_view value,
                                                               const std::filesystem::path &file);

// The text of a profile file's bytes: UTF-8 as it stands, otherwise decoded
// from Windows-1252.
std::string DecodeProfileText(std::string_view bytes);

} // namespace convtaux::platform
