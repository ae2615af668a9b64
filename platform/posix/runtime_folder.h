#pragma once
// Folders private to the current user for the files that processes of that
// user share: message queues, shared blocks.
//
//   auto queues = PrivateRuntimeFolder("queues");
//   // $XDG_RUNTIME_DIR/convtaux-queues   when XDG_RUNTIME_DIR is an absolute
//   //                                    path to a folder of ours, mode 0700
//   // /tmp/convtaux-queues-<uid>         otherwise
//
// The folder is created (0700) when missing, then checked: it must be a real
// folder (not a link), owned by the current user and closed to group and
// others.  A folder that fails the check is never used, whoever made it: the
// error names it ("lstat /tmp/convtaux-queues-1000: Permission denied").

#include "platform/posix/system_call.h"

#include <string>
#include <string_view>

namespace convtaux::platform {

// `create` false: a missing folder is an error (ENOENT) rather than made.
SysResult<std::string> PrivateRuntimeFolder(std::string_view leaf, bool create = true);

} // namespace convtaux::platform
