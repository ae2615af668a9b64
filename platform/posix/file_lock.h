#pragma once
// A write lock on a whole file, held by one open file description (fcntl
// F_OFD_SETLK with F_WRLCK), taken with a bounded wait.
//
//   UniqueFd fd(::open(path, O_RDWR));
//   LockForWriting(fd.get(), std::chrono::seconds(1));   // Taken: held until
//                                                        // fd is closed
//
// Only a descriptor opened for writing can take a write lock, so a program
// that can merely read the file cannot hold writers up with it (an flock, or
// a write lock on a read-only descriptor, is refused or does not conflict).
// A reader may still hold a read lock; that is not waited for: writers that
// never take read locks cannot be behind it.  Another writer's lock is
// waited for, polling, until `patience` has passed.

#include <chrono>

namespace convtaux::platform {

enum class WriteLockOutcome {
    Taken,          // held until the last descriptor of the description closes
    HeldByReaders,  // only read locks stand in the way; not waited for
    TimedOut,       // a write lock was held for the whole wait
    Unavailable,    // no such locks here (file system, descriptor not writable)
};

WriteLockOutcome LockForWriting(int fd, std::chrono::milliseconds patience);

} // namespace convtaux::platform
