#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace convtaux::platform {
namespace {

namespace fs = std::filesystem;

FileWriteError Failure(FileWriteStep step, int error)
{
    return {step, std::error_code(error, std::generic_category())};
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

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Flushes the folder so that the rename itself is on disk.  A file system that
// cannot flush folders (EINVAL) has nothing more to do.
int SyncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    ::close(fd);
    return error;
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
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates and locks a fresh temporary file from `pattern` (its name is
// written back into it).  A file that a cleaner removed between its creation
// and the lock has no link left and is made again.
int CreateLockedTempFile(std::vector<char> &name, const std::string &pattern)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
        if (fd < 0)
            return -1;
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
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

std::optional<FileWriteError> ReplaceFileContents(const fs::path &file, std::string_view contents)
{
    return ReplaceFileContents(file, std::span<const std::string_view>(&contents, 1));
}

std::optional<FileWriteError> ReplaceFileContents(const fs::path &file,
                                                  std::span<const std::string_view> pieces)
{
    const fs::path target = FollowLinks(file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT)
        return Failure(FileWriteStep::ReadOldFile, errno);
    // The rename below needs only the folder's permission: the file's own is
    // checked here, for the caller's effective user.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Failure(FileWriteStep::CheckOldFile, errno);

    const std::string fileName = target.filename().string();
    RemoveLeftoverTempFiles(folder, fileName);

    const std::string pattern = (folder / ("." + fileName + ".XXXXXX")).string();
    std::vector<char> tempName;
    int fd = CreateLockedTempFile(tempName, pattern);
    if (fd < 0)
        return Failure(FileWriteStep::CreateTempFile, errno);

    const auto abandon = [&](FileWriteStep step, int error) {
        if (fd >= 0)
            ::close(fd);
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
            return abandon(FileWriteStep::CreateTempFile, errno);
    }
    for (const std::string_view piece : pieces) {
        if (!WriteAll(fd, piece))
            return abandon(FileWriteStep::WriteTempFile, errno);
    }
    if (::fsync(fd) != 0)
        return abandon(FileWriteStep::SyncTempFile, errno);
    // The lock is held until the file has its final name.
    if (::rename(tempName.data(), target.c_str()) != 0)
        return abandon(FileWriteStep::ReplaceOldFile, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return Failure(FileWriteStep::WriteTempFile, errno);

    if (const int error = SyncFolder(folder))
        return Failure(FileWriteStep::SyncFolder, error);
    return std::nullopt;
}

} // namespace convtaux::platform
