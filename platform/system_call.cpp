#include "platform/system_call.h"

#include <cstring>

namespace convtaux::platform {

std::string SystemError::Describe() const
{
    return std::string(call) + ": " + std::strerror(code);
}

} // namespace convtaux::platform
