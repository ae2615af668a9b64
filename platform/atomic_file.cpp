#include "platform/atomic_file.h"

#include <fcntl.h>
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

} // namespace

std::optional<FileWriteError> ReplaceFileContents(const fs::path &file, std::string_view contents)
{
    const fs::path target = FollowLinks(file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    mode_t mode = 0600;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else if (errno != ENOENT)
        return Failure(FileWriteStep::ReadOldFile, errno);

    const std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0)
        return Failure(FileWriteStep::CreateTempFile, errno);

    const auto abandon = [&](FileWriteStep step, int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.data());
        return Failure(step, error);
    };
    if (mode != 0600 && ::fchmod(fd, mode) != 0)
        return abandon(FileWriteStep::CreateTempFile, errno);
    if (!WriteAll(fd, contents))
        return abandon(FileWriteStep::WriteTempFile, errno);
    if (::fsync(fd) != 0)
        return abandon(FileWriteStep::SyncTempFile, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(FileWriteStep::WriteTempFile, errno);
    if (::rename(tempName.data(), target.c_str()) != 0)
        return abandon(FileWriteStep::ReplaceOldFile, errno);

    if (const int error = SyncFolder(folder))
        return Failure(FileWriteStep::SyncFolder, error);
    return std::nullopt;
}

} // namespace convtaux::platform
