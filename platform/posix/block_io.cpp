/*
 * Thin wrappers over file_io for block-streaming callers that hold raw int descriptors instead of
 * UniqueFd.
 */
#include "platform/posix/block_io.h"

#include "platform/posix/file_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace convtaux::platform {

SysResult<std::size_t> ReadBlock(int descriptor, char *buffer, std::size_t size)
{
    const auto got = SystemCall("read", [&] { return ::read(descriptor, buffer, size); });
    if (!got)
        return got.error();
    return std::size_t(*got);
}

SysResult<std::size_t> WriteWhole(int descriptor, const char *data, std::size_t size)
{
    return WriteAll(descriptor, std::string_view(data, size));
}

SysResult<int> OpenForReading(const char *path)
{
    auto file = OpenFile(path, O_RDONLY | O_CLOEXEC);
    if (!file)
        return SystemError{"open", file.error().code};   // the caller names the file itself
    // Release takes the descriptor out of its UniqueFd, so the caller owns it and must hand it to
    // CloseDescriptor.
    return file->Release();
}

void CloseDescriptor(int descriptor)
{
    // A temporary UniqueFd takes ownership only to close it, and the close result is discarded.
    UniqueFd(descriptor).Close();
}

} // namespace convtaux::platform
