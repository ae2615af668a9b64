/*
 * Writes a file over its own bytes, keeping its inode. WriteFileInPlace opens the existing regular
 * file and takes an exclusive flock. When the new contents are longer than the old, ReserveRoom
 * checks the file size limit and reserves disk blocks, so a lack of room fails before any byte
 * changes. The pieces then go from offset zero, the file is cut to their total length and flushed,
 * and each failure carries the file_write_step text of the stage that failed.
 */
#include "platform/posix/atomic_file_in_place.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/file_io.h"

namespace convtaux::platform {
namespace {

// Makes sure `size` bytes fit before the first one is written: the file size
// limit, then the disk (a file system that cannot reserve is trusted).
int ReserveRoom(int fd, std::uint64_t size)
{
    // The file size limit is checked by hand because a write past it would fail with part of the
    // bytes already written; a failing getrlimit skips the check.
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return EFBIG;
    // FALLOC_FL_KEEP_SIZE reserves blocks without changing the file's length, so readers still see
    // the old size; a file system that cannot reserve reports EOPNOTSUPP or ENOSYS and is let
    // through.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS)
        return errno;
    return 0;
}

} // namespace

SysResult<void> WriteFileInPlace(const std::filesystem::path &file, std::span<const std::string_view> pieces)
{
    // O_NONBLOCK: a FIFO put in the file's place does not hang the open.
    auto opened = OpenFile(file.string(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (!opened)
        return SystemError{file_write_step::kOpenInPlace, opened.error().code};
    UniqueFd fd = std::move(*opened);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return SystemError{file_write_step::kOpenInPlace, errno};
    if (!S_ISREG(info.st_mode))
        return SystemError{file_write_step::kOpenInPlace, EINVAL};
    if (const auto locked = LockFile(fd.get(), FileLockMode::Exclusive); !locked)
        return SystemError{file_write_step::kOpenInPlace, locked.error().code};

    std::uint64_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    // Contents that are shorter or of equal length need no new room: 120 bytes over a 100-byte
    // file reserve 120, while 80 bytes over it reserve nothing.
    if (size > static_cast<std::uint64_t>(info.st_size)) {
        if (const int error = ReserveRoom(fd.get(), size))
            return SystemError{file_write_step::kReserveInPlace, error};
    }
    for (const std::string_view piece : pieces) {
        if (const auto written = WriteAll(fd.get(), piece); !written)
            return SystemError{file_write_step::kWriteInPlace, written.error().code};
    }
    // Cutting only after the writes means a shorter file keeps its old tail until this point,
    // rather than passing through an empty or truncated state.
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
        return SystemError{file_write_step::kWriteInPlace, errno};
    if (const auto synced = SyncFile(fd.get()); !synced)
        return SystemError{file_write_step::kSyncInPlace, synced.error().code};
    if (const auto closed = fd.Close(); !closed)
        return SystemError{file_write_step::kWriteInPlace, closed.error().code};
    return {};
}

} // namespace convtaux::platform
