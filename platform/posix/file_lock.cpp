/*
 * Takes an open-file-description write lock on a whole file, with a bounded wait that backs off.
 * LockForWriting loops over TryLock. When the lock is busy, it asks ConflictingLockType whether
 * only readers stand in the way and returns at once if so; otherwise it sleeps and retries until
 * the deadline.
 */
#include "platform/posix/file_lock.h"

#include "platform/posix/system_call.h"

#include <fcntl.h>

#include <algorithm>
#include <thread>

namespace convtaux::platform {
namespace {

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;   // to the end, however far the file grows
    lock.l_pid = 0;   // required by the OFD commands
    return lock;
}

enum class Attempt { Taken, Busy, Failed };

Attempt TryLock(int fd)
{
    struct flock lock = WholeFile(F_WRLCK);
    const auto result = SystemCall("fcntl", [&] { return ::fcntl(fd, F_OFD_SETLK, &lock); });
    if (result)
        return Attempt::Taken;
    const int code = result.error().code;
    // fcntl may report a conflicting lock as either EAGAIN or EACCES; any other error means these
    // locks cannot be used here.
    return code == EAGAIN || code == EACCES ? Attempt::Busy : Attempt::Failed;
}

// The type of a lock that would stop ours now (F_UNLCK when none would).
short ConflictingLockType(int fd)
{
    struct flock lock = WholeFile(F_WRLCK);
    if (!SystemCall("fcntl", [&] { return ::fcntl(fd, F_OFD_GETLK, &lock); }))
        return F_WRLCK;
    return lock.l_type;
}

} // namespace

WriteLockOutcome LockForWriting(int fd, std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + patience;
    std::chrono::microseconds pause(50);
    constexpr std::chrono::microseconds kLongestPause(10000);
    for (;;) {
        switch (TryLock(fd)) {
        case Attempt::Taken:
            return WriteLockOutcome::Taken;
        case Attempt::Failed:
            return WriteLockOutcome::Unavailable;
        case Attempt::Busy:
            break;
        }
        if (ConflictingLockType(fd) == F_RDLCK)
            return WriteLockOutcome::HeldByReaders;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return WriteLockOutcome::TimedOut;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        // Pauses double from 50 µs (50, 100, ..., 6400) up to 10 ms, and the sleep above never
        // runs past the deadline.
        pause = std::min(pause * 2, kLongestPause);
    }
}

} // namespace convtaux::platform
