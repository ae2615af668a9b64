#pragma once
// Named shared memory that several processes of the same user map: a POSIX
// shared memory object under /dev/shm, private to its owner (mode 0600).
//
//   auto mapping = CreateSharedMemory("U_ERRORlink", 64979);   // or opens it
//   void *view = mapping ? MapSharedMemoryView(*mapping, 64979) : nullptr;
//
// Names: a map name becomes "/convtaux-<uid>-<name>" when it is made only of
// letters, digits, '_', '.' and '-' (and is short enough); any other name
// becomes "/convtaux-<uid>-#<sha-256 of the name in hex>", so no name can
// reach outside /dev/shm or into another user's objects.
//
// An object that already exists is opened instead of created, but only when
// it belongs to the current user and grants nothing to group or others;
// otherwise the call fails as a failed mapping would.  An existing object
// smaller than asked for is grown (the new bytes read as zero), so that a view
// of the asked size never reaches past its end.
//
// Handles and views are never released: they live until the process ends.
// RemoveSharedMemory() deletes a name (the mapping "goes away" for the next
// opener, who then gets a new, zero-filled one); existing views stay valid.

#include "platform/system_call.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace convtaux::platform {

// An open shared memory object: its descriptor and the size it was made at.
struct SharedMemoryHandle {
    int fd = -1;
    std::size_t size = 0;
};

// The /dev/shm name ("/convtaux-...") used for `mapName` by the current user.
std::string SharedMemoryObjectName(std::string_view mapName);

// Creates the object of that name with `size` bytes, or opens the existing one
// (see above).  A size of 0 fails with EINVAL.
SysResult<SharedMemoryHandle> CreateSharedMemory(std::string_view mapName, std::size_t size);

// Maps a writable view of the first `size` bytes (at most the handle's size).
SysResult<void *> MapSharedMemoryView(const SharedMemoryHandle &handle, std::size_t size);

// Deletes the name; a missing name is not an error.
void RemoveSharedMemory(std::string_view mapName);

} // namespace convtaux::platform
