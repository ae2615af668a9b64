/*
 * Maps block names to files in the private runtime folder and opens, creates, locks, maps and
 * removes them. Every named block path comes from SharedMemoryPath, so SharedMemoryFileName
 * decides which file a name reaches. OpenPath and CreateFreshSharedMemory both pass through
 * GiveSpace, so a handle's size is backed before any view of it is made. An owner calls
 * LockSharedMemoryName first, then CreateFreshSharedMemory, and ReleaseSharedMemoryName at its
 * end. RemoveUnownedSharedMemory uses the same lock files to tell a dead owner's blocks from live
 * ones.
 */
#include "platform/posix/shared_memory.h"

#include "platform/posix/file_io.h"
#include "platform/posix/folder_entries.h"
#include "platform/posix/runtime_folder.h"
#include "platform/text/sha256.h"

#include <chrono>
#include <utility>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

// A plain name longer than this is hashed instead.
constexpr std::size_t kLongestPlainName = 200;
constexpr std::string_view kLockSuffix = ".lock";

// True when the name can serve as the file name unchanged. Names ending in ".lock" are refused so
// a block never takes a lock file's name, and a leading '.' keeps ".", ".." and hidden names out.
// Example: "MSG_SERV.EXE" passes; "a/b" fails on '/' and is hashed.
bool IsPlainName(std::string_view name)
{
    if (name.empty() || name.size() > kLongestPlainName || name.ends_with(kLockSuffix) || name[0] == '.')
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                        || c == '_' || c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// A file of ours, closed to everybody else.
bool IsPrivateToUs(const struct stat &st)
{
    // Mode bits 077 are the group and other permissions; all must be clear, and the file must be
    // regular and owned by the effective user.
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 && S_ISREG(st.st_mode);
}

// Gives the first `size` bytes of the file their space now (and makes it at
// least that long), so that a full folder is an error here, never a SIGBUS
// when a view of the block is written.
SysResult<void> GiveSpace(int fd, std::size_t size, const std::string &path)
{
    // posix_fallocate returns its error rather than setting errno, so the code goes straight into
    // the SystemError; it never shrinks a longer file.
    const int code = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (code != 0)
        return SystemError{"posix_fallocate", code, path};
    return {};
}

// Opens an existing block at `size` bytes, or at its current length when `size` is 0. O_NOFOLLOW
// refuses a symlink in the block's place, and fstat checks the opened descriptor, so the check
// judges the very file that will be mapped. A longer file keeps its length; the handle records
// `size`, which bounds later views.
SysResult<SharedMemoryHandle> OpenPath(const std::string &path, std::size_t size)
{
    auto fd = OpenFile(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (!fd)
        return fd.error();
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0 || !IsPrivateToUs(st))
        return SystemError{"open", EACCES, path};
    const std::size_t existing = static_cast<std::size_t>(st.st_size);
    if (size == 0)
        size = existing;
    // An empty file opened at its own size would give a zero-length handle, so it is EINVAL here.
    if (size == 0)
        return SystemError{"open", EINVAL, path};
    if (const auto given = GiveSpace(fd->get(), size, path); !given)
        return given.error();
    return SharedMemoryHandle{std::move(*fd), size};
}

// Takes the lock of `lockPath` (made 0600 when missing).  EBUSY when a live
// process holds it; a holder that only looks the folder over lets it go at
// once, so a busy lock is asked for again for half a second.
SysResult<UniqueFd> LockPath(const std::string &lockPath, bool waitForTidier)
{
    using namespace std::chrono_literals;
    // With waitForTidier false, as RemoveUnownedSharedMemory calls it, the deadline is already now
    // and a busy lock fails after one try.
    const auto deadline = std::chrono::steady_clock::now() + (waitForTidier ? 500ms : 0ms);
    for (;;) {
        auto fd = OpenFile(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (!fd)
            return fd.error();
        struct stat mine {};
        if (::fstat(fd->get(), &mine) != 0 || !IsPrivateToUs(mine))
            return SystemError{"open", EACCES, lockPath};
        const auto locked = LockFile(fd->get(), FileLockMode::Exclusive, FileLockWait::DontWait);
        if (locked) {
            // The name must still be this file: an owner that let go may have
            // removed it in between.
            struct stat named {};
            if (::lstat(lockPath.c_str(), &named) == 0 && named.st_ino == mine.st_ino
                && named.st_dev == mine.st_dev)
                return std::move(*fd);
            // Opens the name afresh; the descriptor of the unnamed file closes as fd leaves scope.
            continue;
        }
        const int code = locked.error().code;
        fd->Close();
        // Only EWOULDBLOCK means another holder; any other flock failure is returned at once.
        if (code != EWOULDBLOCK)
            return SystemError{"flock", code, lockPath};
        if (std::chrono::steady_clock::now() >= deadline)
            return SystemError{"flock", EBUSY, lockPath};
        // Polling every 10 ms gives about 50 tries within the half second before EBUSY.
        std::this_thread::sleep_for(10ms);
    }
}

} // namespace

SysResult<std::string> SharedMemoryFolder() { return PrivateRuntimeFolder("blocks"); }

// Example: "MSG_SERV.EXE" stays as it is, while a name holding '\' becomes "#" and its SHA-256
// hex. '#' is outside the plain set, so a hashed name never equals a plain one.
std::string SharedMemoryFileName(std::string_view mapName)
{
    if (IsPlainName(mapName))
        return std::string(mapName);
    return "#" + Sha256Hex(mapName);
}

SysResult<std::string> SharedMemoryPath(std::string_view mapName)
{
    auto folder = SharedMemoryFolder();
    if (!folder)
        return folder.error();
    return *folder + "/" + SharedMemoryFileName(mapName);
}

SysResult<SharedMemoryHandle> OpenSharedMemory(std::string_view mapName, std::size_t size)
{
    auto path = SharedMemoryPath(mapName);
    if (!path)
        return path.error();
    return OpenPath(*path, size);
}

SysResult<SharedMemoryHandle> CreateFreshSharedMemory(std::string_view mapName, std::size_t size)
{
    if (size == 0)
        return SystemError{"open", EINVAL};
    auto path = SharedMemoryPath(mapName);
    if (!path)
        return path.error();
    // Unlinking and then creating with O_EXCL makes a new file, so a process still mapping the old
    // block keeps the old file; O_EXCL also fails if another file takes the name in between.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT)
        return SystemError{"unlink", errno, *path};
    auto fd = OpenFile(*path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (!fd)
        return fd.error();
    // The half-made file is removed so no unbacked block stays under the name.
    if (const auto given = GiveSpace(fd->get(), size, *path); !given) {
        fd->Close();
        ::unlink(path->c_str());
        return given.error();
    }
    return SharedMemoryHandle{std::move(*fd), size};
}

SysResult<SharedMemoryHandle> UnnamedSharedMemory(std::size_t size)
{
    if (size == 0)
        return SystemError{"memfd_create", EINVAL};
    auto fd = SystemCall("memfd_create", [&] { return ::memfd_create("convtaux-block", MFD_CLOEXEC); });
    if (!fd)
        return fd.error();
    UniqueFd block(*fd);
    if (::ftruncate(block.get(), static_cast<off_t>(size)) != 0)
        return SystemError{"ftruncate", errno};
    return SharedMemoryHandle{std::move(block), size};
}

void CloseSharedMemory(SharedMemoryHandle &handle)
{
    handle.fd.Close();
}

SysResult<void *> MapSharedMemoryView(const SharedMemoryHandle &handle, std::size_t size)
{
    // Views always start at offset 0 and may not run past the handle's size; a closed handle or a
    // zero size is EINVAL.
    if (!handle.fd || size == 0 || size > handle.size)
        return SystemError{"mmap", EINVAL};
    void *view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, handle.fd.get(), 0);
    if (view == MAP_FAILED)
        return SystemError{"mmap", errno};
    return view;
}

void UnmapSharedMemoryView(void *view, std::size_t size)
{
    if (view != nullptr && size != 0)
        ::munmap(view, size);
}

void RemoveSharedMemory(std::string_view mapName)
{
    // Unlike SharedMemoryPath, asks PrivateRuntimeFolder with false, and does nothing when that
    // gives no folder.
    if (auto folder = PrivateRuntimeFolder("blocks", false))
        ::unlink((*folder + "/" + SharedMemoryFileName(mapName)).c_str());
}

SysResult<UniqueFd> LockSharedMemoryName(std::string_view mapName)
{
    auto path = SharedMemoryPath(mapName);
    if (!path)
        return path.error();
    // Waits up to half a second, since a tidier that locks the name while looking it over lets go
    // quickly.
    return LockPath(*path + std::string(kLockSuffix), true);
}

void ReleaseSharedMemoryName(std::string_view mapName, UniqueFd lock)
{
    // Both names go before the lock is let go: a process waiting in LockPath then finds its newly
    // locked file no longer named and opens a new one.
    if (auto path = SharedMemoryPath(mapName)) {
        ::unlink(path->c_str());
        ::unlink((*path + std::string(kLockSuffix)).c_str());
    }
    lock.Close();
}

std::size_t RemoveUnownedSharedMemory(
    const std::function<bool(const std::string &fileName, const SharedMemoryHandle &block)> &inspect)
{
    auto folder = PrivateRuntimeFolder("blocks", false);
    if (!folder)
        return 0;
    auto names = FolderEntries(*folder);
    if (!names)
        return 0;
    std::size_t removed = 0;
    for (const std::string &name : *names) {
        // A lock entry "X.lock" is mapped back to its block "X", so each entry is handled as a
        // pair of block path and lock path.
        const bool isLock = std::string_view(name).ends_with(kLockSuffix);
        const std::string blockName = isLock ? name.substr(0, name.size() - kLockSuffix.size()) : name;
        const std::string blockPath = *folder + "/" + blockName;
        const std::string lockPath = blockPath + std::string(kLockSuffix);
        struct stat st {};
        if (::lstat((*folder + "/" + name).c_str(), &st) != 0 || !IsPrivateToUs(st))
            continue;   // not a file of ours
        const bool blockExists = ::lstat(blockPath.c_str(), &st) == 0;
        if (isLock && blockExists)
            continue;   // looked at with its block
        // One try only. LockPath creates the lock file when missing, so a block that is kept is
        // left with a lock file beside it.
        auto lock = LockPath(lockPath, false);
        if (!lock)
            continue;   // a live owner, or not ours
        bool remove = !blockExists;
        if (blockExists) {
            // A block that fails to open is kept; otherwise inspect decides, called while the lock
            // is held.
            if (const auto block = OpenPath(blockPath, 0))
                remove = inspect(blockName, *block);
        }
        if (remove) {
            // Only unlinked blocks are counted; a lone lock file adds nothing.
            removed += blockExists && ::unlink(blockPath.c_str()) == 0;
            ::unlink(lockPath.c_str());
        }
        // Let go only after the unlinks, as in ReleaseSharedMemoryName.
        lock->Close();
    }
    return removed;
}

} // namespace convtaux::platform
