#pragma once
// Named shared memory that several processes of the same user map: a file in
// the user's private runtime folder (runtime_folder.h), mode 0600.
//
//   Receiver (the block's owner), for its whole life:
//     auto lock = LockSharedMemoryName("MSG_SERV.EXE");      // EBUSY: a live owner has it
//     if (auto old = OpenSharedMemory("MSG_SERV.EXE", 0)) ...  // a dead owner's block
//     auto mapping = CreateFreshSharedMemory("MSG_SERV.EXE", 64979);
//     void *view = mapping ? *MapSharedMemoryView(*mapping, 64979) : nullptr;
//   Sender:
//     auto mapping = OpenSharedMemory("MSG_SERV.EXE", 64979);  // ENOENT: gone
//
// Files: $XDG_RUNTIME_DIR/convtaux-blocks/NAME, or /tmp/convtaux-blocks-<uid>/
// NAME when there is no private runtime folder.  NAME is the map name when it
// is made only of letters, digits, '_', '.' and '-' (and is short enough),
// else "#<sha-256 of the name in hex>", so no name reaches outside the
// folder.  Beside each block, "NAME.lock" is the file whose lock (flock) the
// block's owner holds for as long as it lives: a block whose lock nobody
// holds was left by an owner that has ended.
//
// A block is only opened when it is a regular file of the current user that
// grants nothing to group or others.  One smaller than asked for is grown
// (the new bytes read as zero), so that a view never reaches past its end.
// Every byte of a block gets its space when the block is made or opened
// (posix_fallocate): in a full folder that is an error (ENOSPC) of the call,
// never a SIGBUS when a view is written later.  Views are never unmapped
// unless the caller says so.

#include "platform/posix/system_call.h"
#include "platform/posix/unique_fd.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace convtaux::platform {

// An open block: its descriptor (closed with the handle) and the size it was
// opened at.
struct SharedMemoryHandle {
    UniqueFd fd;
    std::size_t size = 0;
};

// The folder of the blocks (created and checked on each call).
SysResult<std::string> SharedMemoryFolder();
// The file name used for `mapName` in that folder.
std::string SharedMemoryFileName(std::string_view mapName);
// The block's full path.
SysResult<std::string> SharedMemoryPath(std::string_view mapName);

// Opens the existing block of that name; `size` 0 opens it at its own size.
// ENOENT when there is none.
SysResult<SharedMemoryHandle> OpenSharedMemory(std::string_view mapName, std::size_t size);
// Replaces whatever block has that name by a new, zero-filled one of `size`
// bytes.  For the owner, who holds the name's lock.  A size of 0 is EINVAL.
SysResult<SharedMemoryHandle> CreateFreshSharedMemory(std::string_view mapName, std::size_t size);
// Zero-filled memory of `size` bytes that no name reaches.
SysResult<SharedMemoryHandle> UnnamedSharedMemory(std::size_t size);
// Closes the descriptor before the handle goes; views stay valid.
void CloseSharedMemory(SharedMemoryHandle &handle);

// Maps a writable view of the first `size` bytes (at most the handle's size).
SysResult<void *> MapSharedMemoryView(const SharedMemoryHandle &handle, std::size_t size);
void UnmapSharedMemoryView(void *view, std::size_t size);

// Deletes the block's name; a missing name is not an error.  Views and
// handles of it stay valid.
void RemoveSharedMemory(std::string_view mapName);

// The owner's lock of a name: a descriptor of "NAME.lock" holding flock.
// EBUSY when a live process holds it.  It lasts until ReleaseSharedMemoryName,
// the descriptor's close or the end of the process.
SysResult<UniqueFd> LockSharedMemoryName(std::string_view mapName);
// Removes the block and its lock file, then lets the lock go.
void ReleaseSharedMemoryName(std::string_view mapName, UniqueFd lock);

// Files of the folder, for tidying up: the blocks (file names, without the
// lock files) whose lock nobody holds are handed to `inspect`, with the lock
// held; when it returns true the block and its lock file are removed.  Lock
// files without a block are removed when nobody holds them.  Returns the
// number of blocks removed.
std::size_t RemoveUnownedSharedMemory(
    const std::function<bool(const std::string &fileName, const SharedMemoryHandle &block)> &inspect);

} // namespace convtaux::platform
