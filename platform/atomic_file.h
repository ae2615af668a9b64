#pragma once
// Replaces a file's contents so that the file on disk is always whole: the old
// contents or the new ones, never a mix or a cut.
//
//   if (auto error = ReplaceFileContents("/home/u/.config/a.ini", "x=1\n"))
//       std::cerr << error->Describe();   // the old file is as it was
//
// The new contents go to a temporary file created beside the old one (same
// folder, name ".a.ini.XXXXXX", created exclusively), with the old file's
// permission bits, or 0600 for a new file; it is flushed to disk, renamed over
// the old one, and the folder is flushed.  When any step before the rename
// fails the temporary file is removed and the old file is untouched.
// A symbolic link is followed: the file it points to is replaced, the link stays.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_write_error.h"

namespace convtaux::platform {

// Nothing on success.
[[nodiscard]] std::optional<FileWriteError> ReplaceFileContents(const std::filesystem::path &file,
                                                                std::string_view contents);

} // namespace convtaux::platform
