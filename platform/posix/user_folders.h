#pragma once
// The folders of the current user where programs keep their files.
//
//   UserConfigFolder()   // "/home/anne/.config" ($XDG_CONFIG_HOME when it is
//                        // absolute, else $HOME/.config, else the home folder
//                        // of the password database, else ".config")
//   if (auto made = CreateFolderPath(UserConfigFolder() / "convtaux"); !made)
//       ...;   // made.error(): "mkdir /home/anne/.config: Permission denied"

#include "platform/posix/system_call.h"

#include <filesystem>

namespace convtaux::platform {

std::filesystem::path UserConfigFolder();
// The same for the state that programs keep between runs (logs):
// $XDG_STATE_HOME, else $HOME/.local/state.
std::filesystem::path UserStateFolder();

// Creates `folder` and every missing folder above it, each with mode 0700
// (less the umask).  Succeeds at once when it is a folder already; an
// existing non-folder anywhere on the way is an error.
SysResult<void> CreateFolderPath(const std::filesystem::path &folder);

} // namespace convtaux::platform
