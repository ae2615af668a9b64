/*
 * Formats a SystemError as the call, then the path if there is one, then the strerror text of its
 * code.
 */
#include "platform/system_call.h"

#include <cstring>

namespace convtaux::platform {

std::string SystemError::Describe() const
{
    std::string text = call;
    if (!path.empty())
        text += " " + path;
    return text + ": " + std::strerror(code);
}

} // namespace convtaux::platform
