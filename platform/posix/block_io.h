#pragma once
// Whole blocks in and out of a file descriptor, for programs that stream
// large inputs: one read fills as much of a buffer as the descriptor has, one
// write hands over a whole buffer (looping on short writes).
//
//   char block[65536];
//   auto got = ReadBlock(0, block, sizeof block);   // 0 at the end of the input
//   if (!got) report(got.error().Describe());       // "read: Is a directory"
//   auto put = WriteWhole(1, block, *got);
#include <cstddef>

#include "platform/posix/system_call.h"

namespace convtaux::platform {

// One read(2) of at most `size` bytes; 0 means the end of the input.
SysResult<std::size_t> ReadBlock(int descriptor, char *buffer, std::size_t size);

// Writes all `size` bytes; the result is `size` or the error of the failing write.
SysResult<std::size_t> WriteWhole(int descriptor, const char *data, std::size_t size);

// Opens an existing file for reading (O_RDONLY | O_CLOEXEC).
SysResult<int> OpenForReading(const char *path);

// Closes a descriptor opened by OpenForReading.
void CloseDescriptor(int descriptor);

} // namespace convtaux::platform
