/*
 * Lists a folder's entry names through opendir and readdir, skipping "." and "..", and reports an
 * opendir failure with its errno and the path.
 */
#include "platform/posix/folder_entries.h"

#include <dirent.h>

#include <cstring>

namespace convtaux::platform {

SysResult<std::vector<std::string>> FolderEntries(const std::string &path)
{
    DIR *dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return SystemError{"opendir", errno, path};
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        // Only the self and parent entries are skipped; other names beginning with a dot stay.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

} // namespace convtaux::platform
