#pragma once
// Writing a file over its own bytes, for a folder that refuses the temporary
// file of ReplaceFileContents (a 0555 folder holding a file its user may
// write), as the old platform's profile functions always wrote.
//
//   if (const auto written = WriteFileInPlace("/etc/app/a.ini", pieces); !written)
//       ...;   // written.error().call is one of the file_write_step::k...InPlace steps
//
// The file keeps its inode, so its owner, mode and links stay.  It is locked
// (flock, exclusive) while written, so two writers in place take turns.  Room
// for a longer file is reserved first, so a full disk or the file size limit
// fails before any byte changes; then the bytes go from the start, the file
// is cut to their length and flushed to disk.  Not crash-safe: a process
// killed while it writes leaves the new bytes up to some point and the old
// ones after it (the bytes before the first changed one are the same in
// both), and a shorter file keeps its old end until the cut.
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/posix/file_write_step.h"

namespace convtaux::platform {

// `file` must exist and be a regular file (no symbolic link is followed
// here: the caller passes the file the links end at).
[[nodiscard]] SysResult<void> WriteFileInPlace(const std::filesystem::path &file,
                                               std::span<const std::string_view> pieces);

} // namespace convtaux::platform
