#include "platform/record_file.h"

#include "platform/file_lock.h"
#include "platform/system_call.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

// Writes everything, at `offset` or (offset < 0) at the end of the file.
bool WriteAll(int fd, std::span<const unsigned char> bytes, off_t offset)
{
    while (!bytes.empty()) {
        const auto written = SystemCall("write", [&] {
            return offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                              : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        });
        if (!written || *written == 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(*written));
        if (offset >= 0)
            offset += *written;
    }
    return true;
}

bool SwitchToAppending(int fd)
{
    const auto flags = SystemCall("fcntl", [&] { return ::fcntl(fd, F_GETFL); });
    return flags && SystemCall("fcntl", [&] { return ::fcntl(fd, F_SETFL, *flags | O_APPEND); });
}

} // namespace

RecordAppendResult AppendFixedSizeRecord(const std::string &path, std::span<const unsigned char> record,
                                         const RecordAppendOptions &options)
{
    if (record.empty())
        return RecordAppendResult::CannotWrite;
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (options.followSymlink ? 0 : O_NOFOLLOW);
    auto opened = SystemCall("open", [&] { return ::open(path.c_str(), flags, 0666); });
    if (!opened)
        return RecordAppendResult::CannotOpen;
    UniqueFd file(*opened);

    // Whatever the outcome, the record is written: a lock held too long by
    // another writer must not stop this one.
    const WriteLockOutcome lock = LockForWriting(file.get(), options.lockPatience);
    // Without the lock, other writers may be appending right now, and a file
    // being appended to shows a length part-way through a record: only the
    // lock holder (or a lone writer where there are no locks) may take a
    // cut-short end for a dead one and write over it.
    const bool mayRepairTail = lock == WriteLockOutcome::Taken || lock == WriteLockOutcome::Unavailable;

    struct stat st {};
    if (!SystemCall("fstat", [&] { return ::fstat(file.get(), &st); }) || st.st_size < 0)
        return RecordAppendResult::CannotOpen;
    const off_t tail = st.st_size % static_cast<off_t>(record.size());

    bool written = false;
    if (tail == 0 || !mayRepairTail)
        written = SwitchToAppending(file.get()) && WriteAll(file.get(), record, -1);
    else
        written = WriteAll(file.get(), record, st.st_size - tail);
    const bool closed = file.Close();   // also releases the lock
    return written && closed ? RecordAppendResult::Written : RecordAppendResult::CannotWrite;
}

} // namespace convtaux::platform
