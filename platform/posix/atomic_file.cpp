#include "platform/posix/atomic_file.h"

#include "platform/posix/atomic_file_in_place.h"
#include "platform/posix/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace convtaux::platform {
namespace {

namespace fs = std::filesystem;

SystemError Failure(const char *step, int error)
{
    return {step, error};
}

// The file a chain of symbolic links ends at (the path itself when it is no link).
fs::path FollowLinks(fs::path path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec))
            return path;
        fs::path target = fs::read_symlink(path, ec);
        if (ec)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Flushes the folder so that the rename itself is on disk.  A file system that
// cannot flush folders (EINVAL) has nothing more to do.
int SyncFolder(const fs::path &folder)
{
    const auto opened = OpenFile(folder.string(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!opened)
        return opened.error().code;
    const auto synced = SyncFile(opened->get());
    return synced || synced.error().code == EINVAL ? 0 : synced.error().code;
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Removes the temporary files of `fileName` in `folder` that a writer left
// when it died: a live writer holds the lock of its file, a dead one does not.
void RemoveLeftoverTempFiles(const fs::path &folder, std::string_view fileName)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsTempFileName(entry->d_name, fileName))
            continue;
        const auto file = OpenFileAt(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (!file)
            continue;
        const int fd = file->get();
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && LockFile(fd, FileLockMode::Exclusive, FileLockWait::DontWait)
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates and locks a fresh temporary file from `pattern` (its name is
// written back into it).  A file that a cleaner removed between its creation
// and the lock has no link left and is made again.
SysResult<UniqueFd> CreateLockedTempFile(std::vector<char> &name, const std::string &pattern)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        // O_CREAT | O_EXCL, mode 0600
        const auto made = SystemCall("mkostemp", [&] { return ::mkostemp(name.data(), O_CLOEXEC); });
        if (!made)
            return made.error();
        UniqueFd fd(*made);
        struct stat info {};
        if (LockFile(fd.get(), FileLockMode::Exclusive) && ::fstat(fd.get(), &info) == 0 && info.st_nlink > 0)
            return fd;
    }
    return SystemError{"mkostemp", EEXIST};
}

} // namespace

bool IsTempFileName(std::string_view name, std::string_view fileName)
{
    constexpr std::size_t kRandomLength = 6;
    if (name.size() != fileName.size() + 2 + kRandomLength || name.front() != '.'
        || name.substr(1, fileName.size()) != fileName || name[fileName.size() + 1] != '.')
        return false;
    for (const char c : name.substr(fileName.size() + 2))
        if (!IsAsciiAlnum(c))
            return false;
    return true;
}

SysResult<void> ReplaceFileContents(const fs::path &file, std::string_view contents)
{
    return ReplaceFileContents(file, std::span<const std::string_view>(&contents, 1));
}

SysResult<void> ReplaceFileContents(const fs::path &file, std::span<const std::string_view> pieces)
{
    const fs::path target = FollowLinks(file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT)
        return Failure(file_write_step::kReadOldFile, errno);
    // The rename below needs only the folder's permission: the file's own is
    // checked here, for the caller's effective user.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Failure(file_write_step::kCheckOldFile, errno);

    // A rename would give this name a new file and leave the other names of
    // a hard-linked file with the old contents: such a file is written over.
    if (replacing && S_ISREG(old.st_mode) && old.st_nlink > 1)
        return WriteFileInPlace(target, pieces);

    const std::string fileName = target.filename().string();
    RemoveLeftoverTempFiles(folder, fileName);

    const std::string pattern = (folder / ("." + fileName + ".XXXXXX")).string();
    std::vector<char> tempName;
    auto created = CreateLockedTempFile(tempName, pattern);
    if (!created) {
        // A folder its user may not write, holding a file they may: the file
        // is written over, as the old platform always did.  Other failures
        // (a read-only or full disk) would fail that way too.
        const int error = created.error().code;
        if (replacing && (error == EACCES || error == EPERM))
            return WriteFileInPlace(target, pieces);
        return Failure(file_write_step::kCreateTempFile, error);
    }
    UniqueFd temp = std::move(*created);
    const int fd = temp.get();

    const auto abandon = [&](const char *step, int error) {
        temp.Close();
        ::unlink(tempName.data());
        return Failure(step, error);
    };
    if (replacing) {
        // Owner first: a change of owner clears the set-user-ID bits.  Only
        // root may give a file away; anyone may keep a group they belong to.
        // A failure keeps the caller's own (the file stays theirs to write).
        const bool ownerKept = old.st_uid == ::geteuid() || ::fchown(fd, old.st_uid, old.st_gid) == 0;
        if (!ownerKept || old.st_gid != ::getegid()) {
            if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            }
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return abandon(file_write_step::kCreateTempFile, errno);
    }
    for (const std::string_view piece : pieces) {
        if (const auto written = WriteAll(fd, piece); !written)
            return abandon(file_write_step::kWriteTempFile, written.error().code);
    }
    if (const auto synced = SyncFile(fd); !synced)
        return abandon(file_write_step::kSyncTempFile, synced.error().code);
    // The lock is held until the file has its final name.
    if (::rename(tempName.data(), target.c_str()) != 0)
        return abandon(file_write_step::kReplaceOldFile, errno);
    if (const auto closed = temp.Close(); !closed)
        return Failure(file_write_step::kWriteTempFile, closed.error().code);

    if (const int error = SyncFolder(folder))
        return Failure(file_write_step::kSyncFolder, error);
    return {};
}

} // namespace convtaux::platform
