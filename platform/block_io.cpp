/*
 * Wrappers over read, write, open and close that turn each failure into a SysResult error through
 * SystemCall.
 */
#include "platform/block_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace convtaux::platform {

SysResult<std::size_t> ReadBlock(int descriptor, char *buffer, std::size_t size)
{
    const auto got = SystemCall("read", [&] { return ::read(descriptor, buffer, size); });
    if (!got)
        return got.error();
    // One read may return fewer bytes than asked for, and zero at end of file; the caller loops if
    // it needs more.
    return std::size_t(*got);
}

SysResult<std::size_t> WriteWhole(int descriptor, const char *data, std::size_t size)
{
    std::size_t done = 0;
    // A short write is resumed at the first unwritten byte; any failure returns at once, and the
    // count already written is lost.
    while (done < size) {
        const auto put =
            SystemCall("write", [&] { return ::write(descriptor, data + done, size - done); });
        if (!put)
            return put.error();
        done += std::size_t(*put);
    }
    return done;
}

SysResult<int> OpenForReading(const char *path)
{
    return SystemCall("open", [&] { return ::open(path, O_RDONLY | O_CLOEXEC); });
}

void CloseDescriptor(int descriptor)
{
    ::close(descriptor);
}

} // namespace convtaux::platform
