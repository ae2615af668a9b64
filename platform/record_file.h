#pragma once
// Files of fixed-size records, appended one record at a time: the file is
// opened (created 0666 less the umask when missing), locked for writing,
// written and closed again; nothing is kept open between records.
//
//   AppendFixedSizeRecord("convtaux.LOG", bytes, {.followSymlink = false});
//
// The record goes right after the last whole record.  A file whose length is
// a multiple of the record size is appended to (O_APPEND), so writers that
// could not get the lock still do not overwrite one another; a file that ends
// in a cut-short record gets the new record written over that tail.
//
// The write lock (file_lock.h) is waited for at most `lockPatience`; past
// that, or when only readers' locks stand in the way, the record is appended
// unlocked rather than holding the program up.  An unlocked writer cannot
// tell a cut-short end from another writer's append in progress, so it
// appends after the tail instead of writing over it.  Where the file system
// has no locks at all, the tail is written over as by a lone writer.

#include <chrono>
#include <span>
#include <string>

namespace convtaux::platform {

struct RecordAppendOptions {
    // false: a symbolic link at `path` is refused instead of followed.
    bool followSymlink = true;
    std::chrono::milliseconds lockPatience{1000};
};

enum class RecordAppendResult {
    Written,
    CannotOpen,   // could not open, create or find the end of the file
    CannotWrite,  // the write or the close failed
};

RecordAppendResult AppendFixedSizeRecord(const std::string &path, std::span<const unsigned char> record,
                                         const RecordAppendOptions &options);

} // namespace convtaux::platform
