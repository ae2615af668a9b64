#pragma once
// The steps of a crash-safe file write (atomic_file.h, private_profile.h).
// A write that fails gives a SystemError whose `call` is the step that failed
// (one of the texts below) and whose `code` is that step's errno:
//
//   SystemError{file_write_step::kCreateTempFile, EROFS}.Describe()
//       == "creating the temporary file: Read-only file system"
//
// Compare steps by their text (std::string_view or strcmp): each is written
// once, here.
#include "platform/posix/system_call.h"

namespace convtaux::platform::file_write_step {

// A name or value that cannot be written as asked (EINVAL).
inline constexpr const char kCheckArguments[] = "checking what to write";
// The file exists but cannot be read; it is left alone.
inline constexpr const char kReadOldFile[] = "reading the old file";
// The file exists but may not be written; it is left alone.
inline constexpr const char kCheckOldFile[] = "checking that the old file may be written";
inline constexpr const char kCreateTempFile[] = "creating the temporary file";
inline constexpr const char kWriteTempFile[] = "writing the temporary file";
inline constexpr const char kSyncTempFile[] = "flushing the temporary file";
// Renaming the temporary file over the old one.
inline constexpr const char kReplaceOldFile[] = "replacing the old file";
// The new file is in place; its folder entry may not be on disk.
inline constexpr const char kSyncFolder[] = "flushing the folder";
// The folder refused the temporary file (EACCES, EPERM): the file itself is
// written over.  Opening or reserving room fails before any byte changes.
inline constexpr const char kOpenInPlace[] = "opening the file to write it in place";
inline constexpr const char kReserveInPlace[] = "reserving room to write the file in place";
inline constexpr const char kWriteInPlace[] = "writing the file in place";
inline constexpr const char kSyncInPlace[] = "flushing the file written in place";

} // namespace convtaux::platform::file_write_step
