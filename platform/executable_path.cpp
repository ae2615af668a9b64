/*
 * Finds the running program's full path by reading the /proc/self/exe link, and gives its last
 * path component.
 */
#include "platform/executable_path.h"

#include <unistd.h>

#include <vector>

namespace convtaux::platform {

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        // Returns an empty string when the link cannot be read.
        if (n < 0)
            return {};
        // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
        // cut; the buffer doubles and the read repeats.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string FileNamePart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutableFileName()
{
    return FileNamePart(ExecutablePath());
}

} // namespace convtaux::platform
