#pragma once
// The running program's own executable, as the kernel reports it.
//
//   // running /opt/convtaux/bin/convtaux
//   ExecutableFileName() == "convtaux"
//
// The name is the bytes of the file system (UTF-8 on this system); empty
// when the path cannot be read.

#include <string>

namespace convtaux::platform {

// Full path of the running executable (/proc/self/exe), or "".  When the
// program's file was removed or replaced during the run the kernel adds
// " (deleted)" to that path; the path is given without it.
std::string ExecutablePath();

// The file-name part of ExecutablePath(), without directory, or "".
std::string ExecutableFileName();

// The part of `path` after its last '/'.
std::string FileNamePart(const std::string &path);

} // namespace convtaux::platform
