#include "platform/posix/unique_fd.h"

#include <unistd.h>

namespace convtaux::platform {

bool UniqueFd::Close()
{
    if (fd_ < 0)
        return true;
    // No retry on EINTR: the descriptor is released whatever close returns.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

} // namespace convtaux::platform
