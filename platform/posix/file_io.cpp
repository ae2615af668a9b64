/*
 * Descriptor-level file I/O built on SystemCall, whose errors carry the step name and errno. All
 * writes go through PutAll, which hands over one partial write at a time until every byte is
 * through, so WriteAll and WriteAt differ only in how a part is written. Size queries range from a
 * plain fstat to SettledFileSize, which repeats FileKindAndSizeOf readings, each after an
 * fallocate barrier, until two in a row agree. IsEffectiveUser keeps a process-wide cached user
 * that all threads share.
 */
#include "platform/posix/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <limits>

namespace convtaux::platform {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Hands `bytes` to `put` (one write of a part, returning how many went)
// until every byte is through; `done` tells how many went, also on failure.
template <typename Put>
SysResult<std::size_t> PutAll(std::span<const unsigned char> bytes, const char *step, Put put, std::size_t &done)
{
    // done is reset here, so a caller's counter always starts at zero and, on failure, holds the
    // bytes that did go.
    done = 0;
    while (done < bytes.size()) {
        // The lambda captures done by reference, so a positional writer such as WriteAt's sees the
        // running count and writes at offset + done.
        const auto wrote = SystemCall(step, [&] { return put(bytes.subspan(done), done); });
        if (!wrote)
            return wrote.error();
        // A write that returns 0 for a non-empty span would loop forever, so it is turned into
        // ENOSPC.
        if (*wrote == 0)
            return SystemError{step, ENOSPC};
        done += static_cast<std::size_t>(*wrote);
    }
    return done;
}

template <typename Put>
SysResult<std::size_t> PutAll(std::span<const unsigned char> bytes, const char *step, Put put)
{
    std::size_t done = 0;
    return PutAll(bytes, step, put, done);
}

} // namespace

SysResult<UniqueFd> OpenFile(const std::string &path, int flags, mode_t mode)
{
    return OpenFileAt(AT_FDCWD, path, flags, mode);
}

SysResult<UniqueFd> OpenFileAt(int folder, const std::string &name, int flags, mode_t mode)
{
    const auto fd = SystemCall("open", [&] { return ::openat(folder, name.c_str(), flags, mode); });
    if (!fd)
        return SystemError{"open", fd.error().code, name};
    return UniqueFd(*fd);
}

SysResult<std::string> ReadAll(int fd, std::size_t expectedSize)
{
    std::string bytes;
    // Starting at expectedSize lets a file of that size be read without growing the buffer; an
    // unknown size starts at 64 KiB.
    bytes.resize(expectedSize > 0 ? expectedSize : kReadChunk);
    std::size_t filled = 0;
    for (;;) {
        // The buffer doubles only when full, so a file exactly expectedSize long costs one
        // doubling to see its end: 100 bytes fill 100, the buffer grows to 200, and the next read
        // returns 0.
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const auto got =
            SystemCall("read", [&] { return ::read(fd, bytes.data() + filled, bytes.size() - filled); });
        if (!got)
            return got.error();
        if (*got == 0)
            break;
        filled += static_cast<std::size_t>(*got);
    }
    bytes.resize(filled);
    return bytes;
}

SysResult<std::size_t> ReadBlock(int fd, char *buffer, std::size_t size)
{
    const auto got = SystemCall("read", [&] { return ::read(fd, buffer, size); });
    if (!got)
        return got.error();
    return static_cast<std::size_t>(*got);
}

SysResult<std::size_t> WriteAll(int fd, std::span<const unsigned char> bytes)
{
    return PutAll(bytes, "write", [fd](std::span<const unsigned char> rest, std::size_t) {
        return ::write(fd, rest.data(), rest.size());
    });
}

SysResult<std::size_t> WriteAll(int fd, std::span<const unsigned char> bytes, std::size_t &done)
{
    return PutAll(
        bytes, "write",
        [fd](std::span<const unsigned char> rest, std::size_t) { return ::write(fd, rest.data(), rest.size()); },
        done);
}

SysResult<std::size_t> WriteAll(int fd, std::string_view bytes)
{
    return WriteAll(fd, std::span(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()));
}

SysResult<std::size_t> WriteAt(int fd, std::span<const unsigned char> bytes, std::uint64_t offset)
{
    // This rejects a write whose end would pass the largest off_t before any pwrite is made: an
    // offset of max minus 10 with 20 bytes gives EFBIG.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - bytes.size())
        return SystemError{"pwrite", EFBIG};
    return PutAll(bytes, "pwrite", [fd, offset](std::span<const unsigned char> rest, std::size_t done) {
        return ::pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(offset + done));
    });
}

SysResult<std::uint64_t> FileSize(int fd)
{
    struct stat st {};
    if (const auto got = SystemCall("fstat", [&] { return ::fstat(fd, &st); }); !got)
        return got.error();
    if (st.st_size < 0)
        return SystemError{"fstat", EOVERFLOW};
    return static_cast<std::uint64_t>(st.st_size);
}

bool IsEffectiveUser(uid_t uid)
{
    // The user last asked for; asked again whenever it does not match, so a
    // process that changed its user is told its new one.
    static std::atomic<uid_t> known{::geteuid()};
    // Relaxed ordering is enough because the value is only a cache, and a mismatch always asks
    // geteuid again.
    if (uid == known.load(std::memory_order_relaxed))
        return true;
    const uid_t now = ::geteuid();
    known.store(now, std::memory_order_relaxed);
    return uid == now;
}

SysResult<FileKindAndSize> FileKindAndSizeOf(int fd)
{
    // statx: cheaper here than fstat, which reaches the kernel as a lookup
    // of an empty path.  Left uninitialised: the call fills what is read.
    struct statx st;
    const auto got = SystemCall("statx", [&] {
        // An empty path with AT_EMPTY_PATH makes statx describe fd itself, and
        // AT_STATX_SYNC_AS_STAT gives the same freshness as fstat.
        return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
                       STATX_TYPE | STATX_SIZE | STATX_UID | STATX_NLINK, &st);
    });
    if (!got)
        return got.error();
    // ownSingleName needs both the owner match and exactly one link, so the user's own file with a
    // second hard link gives false.
    return FileKindAndSize{S_ISREG(st.stx_mode), IsEffectiveUser(st.stx_uid) && st.stx_nlink == 1, st.stx_size};
}

namespace {

// Returns once the writes to the file that were in progress have ended (the
// file system holds the file's own lock across a write and an fallocate);
// false where there is no such step.
bool WaitForWritesInProgress(int fd, bool &available)
{
    if (!available)
        return false;
    // A one-byte KEEP_SIZE fallocate at the start changes neither length nor contents; it only has
    // to wait behind the writes in progress.
    const auto done = SystemCall("fallocate", [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 1); });
    // After a first failure, available stays false, so later tries within the same call skip the
    // fallocate and sleep instead.
    available = static_cast<bool>(done);
    return available;
}

} // namespace

SysResult<std::uint64_t> SettledFileSize(int fd)
{
    constexpr int kTries = 100;
    constexpr std::chrono::milliseconds kPause{2};
    bool barrier = true;
    std::optional<std::uint64_t> previous;
    for (int i = 0; i < kTries; ++i) {
        if (!WaitForWritesInProgress(fd, barrier))
            std::this_thread::sleep_for(kPause);
        const auto now = FileKindAndSizeOf(fd);
        if (!now)
            return now.error();
        // previous starts empty, so at least two readings are taken: readings of 4096, 8192 and
        // 8192 return 8192 on the third try.
        if (previous == now->size)
            return now->size;
        previous = now->size;
    }
    // After 100 tries, which is about 200 ms of pauses when the barrier is missing, a size still
    // changing gives EAGAIN.
    return SystemError{"fstat", EAGAIN};   // never stood still
}

SysResult<void> SetStatusFlags(int fd, int flags)
{
    const auto old = SystemCall("fcntl", [&] { return ::fcntl(fd, F_GETFL); });
    if (!old)
        return old.error();
    // The flags are read and then rewritten, so the description's other status flags are kept.
    return WithoutValue(SystemCall("fcntl", [&] { return ::fcntl(fd, F_SETFL, *old | flags); }));
}

SysResult<void> ClearStatusFlags(int fd, int flags)
{
    const auto old = SystemCall("fcntl", [&] { return ::fcntl(fd, F_GETFL); });
    if (!old)
        return old.error();
    return WithoutValue(SystemCall("fcntl", [&] { return ::fcntl(fd, F_SETFL, *old & ~flags); }));
}

SysResult<void> LockFile(int fd, FileLockMode mode, FileLockWait wait)
{
    const int operation = (mode == FileLockMode::Shared ? LOCK_SH : LOCK_EX)
                          | (wait == FileLockWait::DontWait ? LOCK_NB : 0);
    return WithoutValue(SystemCall("flock", [&] { return ::flock(fd, operation); }));
}

SysResult<void> UnlockFile(int fd)
{
    return WithoutValue(SystemCall("flock", [&] { return ::flock(fd, LOCK_UN); }));
}

SysResult<void> SyncFile(int fd)
{
    return WithoutValue(SystemCall("fsync", [&] { return ::fsync(fd); }));
}

} // namespace convtaux::platform
