/*
 * Keeps two pieces of process-wide state: the allocator that heap blocks use, and a table that
 * turns a heap block's PtItem tokens into data areas, keyed by the block's header address.
 * RegisterHeapBlock fills a block's entry when the block is laid out. The lookups read that entry
 * for as long as the block lives, and UnregisterHeapBlock removes it and hands back its areas for
 * release. One mutex guards every access to the table, so objects on different threads see the
 * same entries.
 */
#include "messaging/slot_buffer/heap_blocks.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace convtaux {
namespace {

struct HeapBlockTable {
    const void *owner = nullptr;
    std::vector<std::uint8_t *> areas;
    std::size_t areaSize = 0;
};

// A zero-byte request asks for one byte, because calloc may return nullptr for zero and callers
// treat nullptr as failure.
void *DefaultAllocate(std::size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
bool DefaultRelease(void *memory)
{
    std::free(memory);
    return true;
}

BufferHeap &InstalledHeap()
{
    static BufferHeap heap{DefaultAllocate, DefaultRelease};
    return heap;
}

std::mutex &TableLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const void *, HeapBlockTable> &Tables()
{
    static std::map<const void *, HeapBlockTable> tables;
    return tables;
}

} // namespace

const BufferHeap &CurrentBufferHeap() { return InstalledHeap(); }

BufferHeap SetBufferHeap(const BufferHeap &heap) { return std::exchange(InstalledHeap(), heap); }

void RegisterHeapBlock(const void *header, const void *owner, std::vector<std::uint8_t *> areas,
                       std::size_t areaSize)
{
    std::lock_guard guard(TableLock());
    // Registering the same header again replaces the whole entry: owner, areas and area size.
    Tables()[header] = HeapBlockTable{owner, std::move(areas), areaSize};
}

std::vector<std::uint8_t *> UnregisterHeapBlock(const void *header)
{
    std::lock_guard guard(TableLock());
    auto it = Tables().find(header);
    if (it == Tables().end())
        return {};
    std::vector<std::uint8_t *> areas = std::move(it->second.areas);
    Tables().erase(it);
    return areas;
}

bool IsHeapBlock(const void *header)
{
    std::lock_guard guard(TableLock());
    return Tables().count(header) != 0;
}

bool IsHeapBlockOwnedBy(const void *header, const void *owner)
{
    std::lock_guard guard(TableLock());
    auto it = Tables().find(header);
    return it != Tables().end() && it->second.owner == owner;
}

std::uint8_t *HeapItemArea(const void *header, std::uint32_t token, std::size_t bytes)
{
    std::lock_guard guard(TableLock());
    auto it = Tables().find(header);
    // Tokens are 1-based, so token 3 gives areas[2]. Token 0, a token past the list, or a request
    // larger than the registered area size yields nullptr.
    if (it == Tables().end() || token == 0 || token > it->second.areas.size()
        || bytes > it->second.areaSize)
        return nullptr;
    return it->second.areas[token - 1];
}

} // namespace convtaux
