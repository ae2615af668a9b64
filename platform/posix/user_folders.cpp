/*
 * Finds the user's configuration and state folders from the XDG variables, $HOME or the password
 * database, and creates a folder path one level at a time. CreateFolderPath first recurses up to
 * the highest missing ancestor, so each mkdir runs only once its parent exists.
 */
#include "platform/posix/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace convtaux::platform {

namespace fs = std::filesystem;

namespace {

// $variable when it is absolute (a relative one is ignored), else `inHome`
// under the home folder.
fs::path XdgFolder(const char *variable, const fs::path &inHome)
{
    // A relative value is skipped rather than joined to the current folder: with
    // XDG_CONFIG_HOME=cfg the result falls through to $HOME/.config.
    if (const char *xdg = std::getenv(variable); xdg && fs::path(xdg).is_absolute())
        return xdg;
    if (const char *home = std::getenv("HOME"); home && *home)
        return fs::path(home) / inHome;
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return fs::path(user->pw_dir) / inHome;
    // With no usable home at all, the relative path comes back as it stands and so resolves
    // against the current folder.
    return inHome;
}

} // namespace

fs::path UserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

fs::path UserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", fs::path(".local") / "state");
}

SysResult<void> CreateFolderPath(const fs::path &folder)
{
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec))
        return {};
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        if (auto above = CreateFolderPath(folder.parent_path()); !above)
            return above;
    }
    const auto made = SystemCall("mkdir", [&] { return ::mkdir(folder.c_str(), 0700); });
    // EEXIST counts as success only when the entry is a folder, which covers another process
    // making it between the check and mkdir; an existing file gives the mkdir error.
    if (made || (made.error().code == EEXIST && fs::is_directory(folder, ec)))
        return {};
    return SystemError{"mkdir", made.error().code, folder.string()};
}

} // namespace convtaux::platform
