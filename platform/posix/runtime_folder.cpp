/*
 * Picks a per-user folder under XDG_RUNTIME_DIR when that is an absolute path to a private folder,
 * else under /tmp with the effective uid in the name. It creates or checks that folder before
 * returning its path.
 */
#include "platform/posix/runtime_folder.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

bool IsPrivateFolder(const struct stat &st)
{
    // Private means a folder owned by the effective user with no group or other permission bits:
    // 0700 passes, 0750 fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Creates `path` as a 0700 folder unless it exists, then checks it.
SysResult<std::string> CheckedFolder(const std::string &path, bool create)
{
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return SystemError{"mkdir", errno, path};
    struct stat st {};
    // lstat rather than stat, so a symbolic link is seen as a link and fails the check.
    if (::lstat(path.c_str(), &st) != 0)
        return SystemError{"lstat", errno, path};
    if (!IsPrivateFolder(st))
        return SystemError{"lstat", EACCES, path};
    return path;
}

} // namespace

SysResult<std::string> PrivateRuntimeFolder(std::string_view leaf, bool create)
{
    const std::string name = "convtaux-" + std::string(leaf);
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st {};
        if (::lstat(runtime, &st) == 0 && IsPrivateFolder(st))
            return CheckedFolder(std::string(runtime) + "/" + name, create);
    }
    return CheckedFolder("/tmp/" + name + "-" + std::to_string(::geteuid()), create);
}

} // namespace convtaux::platform
