#include "platform/posix/executable_path.h"

#include "platform/posix/system_call.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace convtaux::platform {
namespace {

constexpr const char *kSelf = "/proc/self/exe";
constexpr std::string_view kDeletedMark = " (deleted)";

// The kernel marks the link of a program whose file was removed or replaced
// during the run.  A file whose name really ends so is still the running
// program; only then is the mark kept.
bool IsMarkedDeleted(const std::string &path)
{
    if (!path.ends_with(kDeletedMark))
        return false;
    struct stat running {};
    struct stat named {};
    if (!SystemCall("stat", [&] { return ::stat(kSelf, &running); }))
        return true;
    if (!SystemCall("stat", [&] { return ::stat(path.c_str(), &named); }))
        return true;
    return running.st_dev != named.st_dev || running.st_ino != named.st_ino;
}

} // namespace

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const auto n = SystemCall("readlink", [&] { return ::readlink(kSelf, buffer.data(), buffer.size()); });
        if (!n)
            return {};
        if (static_cast<std::size_t>(*n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(*n));
            if (IsMarkedDeleted(path))
                path.resize(path.size() - kDeletedMark.size());
            return path;
        }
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
