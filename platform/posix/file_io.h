#pragma once
// Files through descriptors, the whole way: every call loops until all bytes
// are through (short reads and writes, EINTR) and fails with the step that
// failed and its errno.
//
//   auto file = OpenFile("Convtaux.ini", O_RDONLY | O_CLOEXEC);
//   if (!file) return file.error();             // {"open", ENOENT, "Convtaux.ini"}
//   auto bytes = ReadAll(file->get());          // every byte up to the end
//   auto got = ReadBlock(0, block, sizeof block); // one read; 0 at the end
//
//   auto log = OpenFile("a.LOG", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
//   WriteAll(log->get(), bytes);                // at the file position
//   WriteAt(log->get(), bytes, 720);            // at byte 720, position unchanged
//
// A write that the file cannot take whole (a full disk, a file size limit)
// fails with the error of the last attempt, after the bytes that did go; a
// write that makes no progress at all fails with ENOSPC.

#include "platform/posix/system_call.h"
#include "platform/posix/unique_fd.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace convtaux::platform {

// open(2) with `flags` (and `mode` where O_CREAT may create the file).  The
// error carries the path.
SysResult<UniqueFd> OpenFile(const std::string &path, int flags, mode_t mode = 0);
// The same, with `name` taken relative to the open folder `folder`
// (AT_FDCWD: the current folder).
SysResult<UniqueFd> OpenFileAt(int folder, const std::string &name, int flags, mode_t mode = 0);

// Reads from the file position to the end.  `expectedSize` reserves room
// first (the size of a regular file, say); the string keeps any room left.
SysResult<std::string> ReadAll(int fd, std::size_t expectedSize = 0);

// One read(2) of at most `size` bytes, as much as the descriptor has now
// (for streaming large inputs block by block); 0 means the end of the input.
SysResult<std::size_t> ReadBlock(int fd, char *buffer, std::size_t size);

// Writes every byte at the file position (at the end under O_APPEND).
// Returns the number of bytes written, bytes.size().
SysResult<std::size_t> WriteAll(int fd, std::span<const unsigned char> bytes);
SysResult<std::size_t> WriteAll(int fd, std::string_view bytes);
// WriteAll that also tells, success or not, how many bytes went out.
SysResult<std::size_t> WriteAll(int fd, std::span<const unsigned char> bytes, std::size_t &done);
// Writes every byte starting at `offset`, leaving the file position alone.
SysResult<std::size_t> WriteAt(int fd, std::span<const unsigned char> bytes, std::uint64_t offset);

// The file's size now (fstat).
SysResult<std::uint64_t> FileSize(int fd);

// Whether `uid` is the process's effective user.  The answer comes from the
// user last looked up and the lookup is made again only when it does not
// match, so a file of the user the process had before it changed its user
// (by seteuid) still counts as its own.
bool IsEffectiveUser(uid_t uid);

// Whether the file is a regular one, whether it is the current user's own
// file with no other name (owner the effective user, one link), and its size
// now: one statx.
struct FileKindAndSize {
    bool regular = false;
    bool ownSingleName = false;
    std::uint64_t size = 0;
};
SysResult<FileKindAndSize> FileKindAndSizeOf(int fd);

// The size of a regular file opened for writing, never read part-way
// through another process's write: while a write is in progress the length
// grows a page at a time, and a plain status can show a length in the middle
// of what is being written.  Each reading is taken after a step that waits
// for the writes in progress (an fallocate of a byte the file already has),
// and two readings in a row must agree.  Where the file system lacks that
// step, the readings are taken a few milliseconds apart instead.
SysResult<std::uint64_t> SettledFileSize(int fd);

// Adds `flags` (O_APPEND, O_NONBLOCK, ...) to the descriptor's status flags,
// or takes them away.
SysResult<void> SetStatusFlags(int fd, int flags);
SysResult<void> ClearStatusFlags(int fd, int flags);

// flock(2) on the whole file: shared or exclusive, waiting or not.  Without
// waiting, a lock held by another open file fails with EWOULDBLOCK.
enum class FileLockMode { Shared, Exclusive };
enum class FileLockWait { Wait, DontWait };
SysResult<void> LockFile(int fd, FileLockMode mode, FileLockWait wait = FileLockWait::Wait);
SysResult<void> UnlockFile(int fd);

// Flushes the file's data and metadata to the disk.
SysResult<void> SyncFile(int fd);

} // namespace convtaux::platform
