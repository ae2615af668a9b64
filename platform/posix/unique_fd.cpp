#include "platform/posix/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace convtaux::platform {

SysResult<void> UniqueFd::Close()
{
    if (fd_ < 0)
        return {};
    // No retry on EINTR: the descriptor is released whatever close returns.
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0)
        return SystemError{"close", errno};
    return {};
}

} // namespace convtaux::platform
