#pragma once
// Replaces a file's contents so that the file on disk is always whole: the old
// contents or the new ones, never a mix or a cut.
//
//   if (const auto replaced = ReplaceFileContents("/home/u/.config/a.ini", "x=1\n"); !replaced)
//       std::cerr << replaced.error().Describe();   // the old file is as it was
//
// A file the caller may not write (its own permission bits, a read-only
// mount) is left alone: file_write_step::kCheckOldFile, as the old platform's
// write in place would have failed.  Otherwise the new contents go to a
// temporary file created beside the old one (same folder, name
// ".a.ini.XXXXXX", created exclusively and locked while in use), with the old
// file's permission bits and, where the caller may give them (root saving a
// user's file), its owner and group; 0600 for a new file.  It is flushed to
// disk, renamed over the old one, and the folder is flushed.  When any step
// before the rename fails the temporary file is removed and the old file is
// untouched.  Temporary files of this pattern left by a process that died
// mid-write (unlocked, regular, owned by the caller) are removed first.
// A symbolic link is followed: the file it points to is replaced, the link stays.
// A file with more than one hard link (so that all its names see the new
// contents), and a file whose folder refuses the temporary file for lack of
// permission (EACCES, EPERM), is written in place instead
// (atomic_file_in_place.h): whole after a success or a reported failure, but
// not proof against a crash in the middle.
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/posix/file_write_step.h"

namespace convtaux::platform {

// The contents are the pieces one after the other.
[[nodiscard]] SysResult<void> ReplaceFileContents(const std::filesystem::path &file,
                                                  std::span<const std::string_view> pieces);
[[nodiscard]] SysResult<void> ReplaceFileContents(const std::filesystem::path &file,
                                                  std::string_view contents);

// Whether `name` is a temporary file name of ReplaceFileContents for a file
// named `fileName`: "." + fileName + "." + six letters or digits.
//   IsTempFileName(".Convtaux.ini.a8Zk2Q", "Convtaux.ini") == true
bool IsTempFileName(std::string_view name, std::string_view fileName);

} // namespace convtaux::platform
