#pragma once
// Files of fixed-size records, appended one record at a time: the file is
// opened (created 0666 less the umask when missing), written and closed
// again; nothing is kept open between records.
//
//   AppendFixedSizeRecord("convtaux.LOG", bytes, {.followSymlink = false});
//
// Only a regular file is written: a FIFO, socket or device under the name is
// refused (CannotOpen) without a byte going to it, and so is a symbolic link
// unless `followSymlink`.  So is a file that another user owns or that has
// more than one name (a hard link), with the error of a planted symbolic
// link (ELOOP).  Opening never waits for a FIFO's reader.
//
// The record goes right after the last whole record, and never over one:
// - A file whose length is a multiple of the record size (the common case)
//   gets the record appended (O_APPEND): open, status, write, close.  Such
//   appends neither overwrite nor interleave one another.
// - A file that ends in a cut-short record (a tail) is written under the
//   write lock (file_lock.h), waited for at most `lockPatience`.  The lock
//   holder waits until the length stops moving (an append in progress shows
//   a length part-way through a record), then writes the record over the
//   tail.  Appenders that see the tail take the same lock first, so nothing
//   is appended behind a tail that is being written over.
// - A writer that cannot have the lock (a reader holds a read lock, or a
//   writer held the lock for the whole wait) never writes over the tail: it
//   appends filler bytes (kRecordFillerByte) up to the next record boundary
//   and then its record, in one write.  The cut-short record and its filler
//   make one filler record, whose last byte is kRecordFillerByte; readers
//   skip it.  Where the file system has no locks at all, the tail is written
//   over as by a lone writer.

#include "platform/posix/system_call.h"

#include <chrono>
#include <cstdint>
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
    CannotOpen,   // could not open, create or find the end of the file, or not a regular file
    CannotWrite,  // the write or the close failed
};

// Fills a cut-short record up to the record boundary; the last byte of a
// filler record.  (The last byte of a status record is reserved and zero.)
inline constexpr unsigned char kRecordFillerByte = 0xFF;

// Appends `record`.  When `why` is given, it receives the reason of a failure.
RecordAppendResult AppendFixedSizeRecord(const std::string &path, std::span<const unsigned char> record,
                                         const RecordAppendOptions &options, SystemError *why = nullptr);

// Appends the records of `records`, `recordSize` bytes each, in their order,
// the way AppendFixedSizeRecord appends one, with one open and, on a file
// that ends on a record boundary, one write.  `whole` receives how many of
// them are whole in the file, also on failure (the first ones: a write cut
// short leaves the rest out, and a cut-short record as the file's tail).
RecordAppendResult AppendFixedSizeRecords(const std::string &path, std::span<const unsigned char> records,
                                          std::size_t recordSize, const RecordAppendOptions &options,
                                          std::size_t &whole, SystemError *why = nullptr);

// Opens the file at `path` the way AppendFixedSizeRecord does (creating it
// when missing) and closes it again without writing: whether records could
// be appended there now.
SysResult<void> CheckRecordFileWritable(const std::string &path, const RecordAppendOptions &options);

} // namespace convtaux::platform
