#pragma once
// Why a file could not be written: the step that failed and the system's
// error code.
//
//   FileWriteError{FileWriteStep::CreateTempFile,
//                  std::make_error_code(std::errc::read_only_file_system)}
//       .Describe()  == "creating the temporary file: Read-only file system"
#include <string>
#include <system_error>

namespace convtaux::platform {

enum class FileWriteStep {
    CheckArguments,   // a name or value that cannot be written as asked
    ReadOldFile,      // the file exists but cannot be read (it is left alone)
    CheckOldFile,     // the file exists but may not be written (it is left alone)
    CreateTempFile,
    WriteTempFile,
    SyncTempFile,
    ReplaceOldFile,   // renaming the temporary file over the old one
    SyncFolder,       // the new file is in place; its folder entry may not be on disk
};

struct FileWriteError {
    FileWriteStep step;
    std::error_code code;

    std::string Describe() const;
};

} // namespace convtaux::platform
