/*
 * Removes leftovers of killed processes: message queues nobody reads, and unowned shared blocks
 * that hold no record still waiting for a receiver. Each candidate block is mapped only long
 * enough to read its item states, then unmapped.
 */
#include "messaging/slot_buffer/leftovers.h"

#include "messaging/slot_buffer/global_mem_codec.h"
#include "platform/posix/shared_memory.h"
#include "platform/posix/thread_messages.h"

#include <algorithm>

namespace convtaux {
namespace {

// True when the block holds no record that a receiver still has to take.
bool HoldsNothingToCollect(const platform::SharedMemoryHandle &handle)
{
    auto view = platform::MapSharedMemoryView(handle, handle.size);
    // A block that cannot be mapped counts as holding records, so it is kept.
    if (!view)
        return false;
    const BlockView block(static_cast<std::uint8_t *>(*view), handle.size);
    bool empty = true;
    // A block too small for its header, or without the marker, counts as empty and may be removed.
    if (block.HeaderInView() && block.Marker() == kBlockMarker) {
        const std::uint16_t count = std::min(block.BuffNumber(), kMaxItems);
        for (std::uint16_t i = 0; i < count && empty; ++i) {
            const ItemState state = block.LoadState(i);
            // The scan stops at the first item that is reserved and either sent or being
            // collected.
            empty = !(state.used == 1 && (state.sent == kSentYes || state.sent == kSentCollecting));
        }
    }
    platform::UnmapSharedMemoryView(*view, handle.size);
    return empty;
}

} // namespace

Leftovers RemoveLeftovers()
{
    Leftovers removed;
    removed.queues = platform::RemoveStaleThreadQueues();
    removed.blocks = platform::RemoveUnownedSharedMemory(
        [](const std::string &, const platform::SharedMemoryHandle &block) { return HoldsNothingToCollect(block); });
    return removed;
}

} // namespace convtaux
