#pragma once
// Memory of heap blocks (share mode bmHeap) and the table that turns their
// items' PtItem tokens into data areas.
//
// A heap block's header is one allocation of 8820 bytes; each item's data
// area is an allocation of its own.  PtItem cannot hold a 64-bit address, so
// the block's descriptors store token i + 1 for item i, and this table, kept
// per block header address, holds the areas:
//
//   RegisterHeapBlock(header, &buffer, areas, 720);
//   std::uint8_t *data = HeapItemArea(header, token);   // nullptr if unknown
//
// Every object of the process that attaches to the block finds the same
// table.  The allocator is replaceable so that tests can make it fail.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace convtaux {

struct BufferHeap {
    // Returns zeroed memory, or nullptr.
    void *(*allocate)(std::size_t size);
    // Releases memory from allocate(); false when it could not.
    bool (*release)(void *memory);
};

// The allocator in use (calloc / free by default).
const BufferHeap &CurrentBufferHeap();
// Installs `heap` and returns the one it replaces.
BufferHeap SetBufferHeap(const BufferHeap &heap);

// Records the areas of the block at `header`, laid out by object `owner`.
void RegisterHeapBlock(const void *header, const void *owner, std::vector<std::uint8_t *> areas,
                       std::size_t areaSize);
// Removes the block's table and returns its areas (to be released).
std::vector<std::uint8_t *> UnregisterHeapBlock(const void *header);
bool IsHeapBlock(const void *header);
bool IsHeapBlockOwnedBy(const void *header, const void *owner);
// The area of `token` (1-based) when it offers at least `bytes` bytes.
std::uint8_t *HeapItemArea(const void *header, std::uint32_t token, std::size_t bytes);

} // namespace convtaux
