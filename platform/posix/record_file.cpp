#include "platform/posix/record_file.h"

#include "platform/posix/file_io.h"
#include "platform/posix/file_lock.h"

#include <fcntl.h>

#include <cerrno>

#include <vector>

namespace convtaux::platform {
namespace {

constexpr const char kNotRegularStep[] = "refusing what is not a regular file:";

int OpenFlags(const RecordAppendOptions &options)
{
    // O_NONBLOCK: a FIFO without reader fails (ENXIO) instead of waiting for
    // one; O_NOCTTY: a terminal never becomes the controlling one.  Neither
    // changes anything for a regular file.
    return O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK
           | (options.followSymlink ? 0 : O_NOFOLLOW);
}

// The file opened for appending, or why not; anything but a regular file is
// refused.
SysResult<UniqueFd> OpenRegular(const std::string &path, const RecordAppendOptions &options,
                                FileKindAndSize &status)
{
    auto opened = OpenFile(path, OpenFlags(options), 0666);
    if (!opened)
        return opened.error();
    const auto got = FileKindAndSizeOf(opened->get());
    if (!got)
        return got.error();
    if (!got->regular)
        return SystemError{kNotRegularStep, EINVAL, path};
    // Another user's file, or a second name of a file (a hard link, maybe
    // to another user's file), is refused like a symbolic link planted in
    // its place: in a shared folder it would send the records elsewhere.
    if (!got->ownSingleName)
        return SystemError{"open", ELOOP, path};
    status = *got;
    return std::move(*opened);
}

// The file's settled size and the bytes of its cut-short last record (0
// when it ends on a record boundary).
struct SettledSize {
    std::uint64_t size;
    std::uint64_t tail;
};
SysResult<SettledSize> SettledEnd(int fd, std::size_t recordSize)
{
    const auto settled = SettledFileSize(fd);
    if (!settled)
        return settled.error();
    return SettledSize{*settled, *settled % recordSize};
}

// The lock holder: the record over the tail (or appended if the tail has
// been completed meanwhile).
SysResult<std::size_t> WriteOverTail(int fd, std::span<const unsigned char> record)
{
    const auto end = SettledEnd(fd, record.size());
    if (!end)
        return end.error();
    if (end->tail == 0)
        return WriteAll(fd, record);
    // pwrite ignores its offset under O_APPEND.
    if (const auto cleared = ClearStatusFlags(fd, O_APPEND); !cleared)
        return cleared.error();
    return WriteAt(fd, record, end->size - end->tail);
}

// Without the lock: the tail is filled up to the boundary, then the record,
// in one append.
SysResult<std::size_t> AppendAfterFiller(int fd, std::span<const unsigned char> record)
{
    const auto end = SettledEnd(fd, record.size());
    if (!end)
        return end.error();
    if (end->tail == 0)
        return WriteAll(fd, record);
    std::vector<unsigned char> bytes(record.size() - end->tail, kRecordFillerByte);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return WriteAll(fd, bytes);
}

SysResult<std::size_t> WriteBehindTail(int fd, std::span<const unsigned char> record,
                                       const RecordAppendOptions &options)
{
    switch (LockForWriting(fd, options.lockPatience)) {
    case WriteLockOutcome::Taken:
    case WriteLockOutcome::Unavailable:
        return WriteOverTail(fd, record);
    case WriteLockOutcome::HeldByReaders:
    case WriteLockOutcome::TimedOut:
        break;
    }
    return AppendAfterFiller(fd, record);
}

void Tell(SystemError *why, SystemError error)
{
    if (why)
        *why = std::move(error);
}

} // namespace

RecordAppendResult AppendFixedSizeRecord(const std::string &path, std::span<const unsigned char> record,
                                         const RecordAppendOptions &options, SystemError *why)
{
    std::size_t whole = 0;
    return AppendFixedSizeRecords(path, record, record.size(), options, whole, why);
}

RecordAppendResult AppendFixedSizeRecords(const std::string &path, std::span<const unsigned char> records,
                                          std::size_t recordSize, const RecordAppendOptions &options,
                                          std::size_t &whole, SystemError *why)
{
    whole = 0;
    if (recordSize == 0 || records.empty() || records.size() % recordSize != 0) {
        Tell(why, SystemError{"write", EINVAL, path});
        return RecordAppendResult::CannotWrite;
    }
    FileKindAndSize status;
    auto file = OpenRegular(path, options, status);
    if (!file) {
        Tell(why, file.error());
        return RecordAppendResult::CannotOpen;
    }
    SysResult<std::size_t> written = std::size_t{0};
    std::size_t done = 0;
    if (status.size % recordSize == 0) {
        written = WriteAll(file->get(), records, done);
        whole = done / recordSize;
    } else {
        // The first one over the tail, under the lock; the rest behind it.
        written = WriteBehindTail(file->get(), records.first(recordSize), options);
        if (written) {
            whole = 1;
            // Writing over the tail may have left the end of the file.
            if (const auto set = SetStatusFlags(file->get(), O_APPEND); !set)
                written = set.error();
        }
        if (written && records.size() > recordSize) {
            written = WriteAll(file->get(), records.subspan(recordSize), done);
            whole += done / recordSize;
        }
    }
    const auto closed = file->Close();
    if (!written) {
        Tell(why, SystemError{written.error().call, written.error().code, path});
        return RecordAppendResult::CannotWrite;
    }
    if (!closed) {
        Tell(why, SystemError{"close", closed.error().code, path});
        return RecordAppendResult::CannotWrite;
    }
    return RecordAppendResult::Written;
}

SysResult<void> CheckRecordFileWritable(const std::string &path, const RecordAppendOptions &options)
{
    FileKindAndSize status;
    auto file = OpenRegular(path, options, status);
    if (!file)
        return file.error();
    return {};
}

} // namespace convtaux::platform
