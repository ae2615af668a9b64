#include "platform/record_file.h"

#include "platform/file_io.h"
#include "platform/file_lock.h"

#include <fcntl.h>

namespace convtaux::platform {

RecordAppendResult AppendFixedSizeRecord(const std::string &path, std::span<const unsigned char> record,
                                         const RecordAppendOptions &options)
{
    if (record.empty())
        return RecordAppendResult::CannotWrite;
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (options.followSymlink ? 0 : O_NOFOLLOW);
    auto opened = OpenFile(path, flags, 0666);
    if (!opened)
        return RecordAppendResult::CannotOpen;
    UniqueFd file = std::move(*opened);

    // Whatever the outcome, the record is written: a lock held too long by
    // another writer must not stop this one.
    const WriteLockOutcome lock = LockForWriting(file.get(), options.lockPatience);
    // Without the lock, other writers may be appending right now, and a file
    // being appended to shows a length part-way through a record: only the
    // lock holder (or a lone writer where there are no locks) may take a
    // cut-short end for a dead one and write over it.
    const bool mayRepairTail = lock == WriteLockOutcome::Taken || lock == WriteLockOutcome::Unavailable;

    const auto size = FileSize(file.get());
    if (!size)
        return RecordAppendResult::CannotOpen;
    const std::uint64_t tail = *size % record.size();

    bool written = false;
    if (tail == 0 || !mayRepairTail)
        written = SetStatusFlags(file.get(), O_APPEND) && WriteAll(file.get(), record);
    else
        written = static_cast<bool>(WriteAt(file.get(), record, *size - tail));
    const bool closed = file.Close();   // also releases the lock
    return written && closed ? RecordAppendResult::Written : RecordAppendResult::CannotWrite;
}

} // namespace convtaux::platform
