#pragma once
// The names in a folder ("." and ".." left out), in no particular order.
//
//   auto names = FolderEntries("/run/user/1000/convtaux-queues");
//   if (names) for (const std::string &name : *names) ...

#include "platform/posix/system_call.h"

#include <string>
#include <vector>

namespace convtaux::platform {

SysResult<std::vector<std::string>> FolderEntries(const std::string &path);

} // namespace convtaux::platform
