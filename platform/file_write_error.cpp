/*
 * Turns a FileWriteError into one line: a phrase naming the failed step, a colon, and the system's
 * message for the error code.
 */
#include "platform/file_write_error.h"

namespace convtaux::platform {

std::string FileWriteError::Describe() const
{
    // The default phrase stands for any step value the switch does not name.
    const char *what = "writing the file";
    switch (step) {
    case FileWriteStep::CheckArguments: what = "checking what to write"; break;
    case FileWriteStep::ReadOldFile: what = "reading the old file"; break;
    case FileWriteStep::CheckOldFile: what = "checking that the old file may be written"; break;
    case FileWriteStep::CreateTempFile: what = "creating the temporary file"; break;
    case FileWriteStep::WriteTempFile: what = "writing the temporary file"; break;
    case FileWriteStep::SyncTempFile: what = "flushing the temporary file"; break;
    case FileWriteStep::ReplaceOldFile: what = "replacing the old file"; break;
    case FileWriteStep::SyncFolder: what = "flushing the folder"; break;
    }
    return std::string(what) + ": " + code.message();
}

} // namespace convtaux::platform
