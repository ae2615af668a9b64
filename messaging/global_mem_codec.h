#pragma once
// Field-by-field access to a TGlobalMem block (global_mem.h) that lies in
// memory other processes may write at any time.  Every read copies the bytes
// out first (a descriptor is copied whole, once) and every access is checked
// against the block's extent: the number of bytes that may be touched from its
// first byte.  Nothing here follows a value read from the block.
//
//   BlockView block{view, 65699};
//   if (block.HeaderInView() && block.Marker() == kBlockMarker) {
//       TItemDesc item = block.LoadItem(3);        // one copy, then checks
//   }

#include "messaging/global_mem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace convtaux {

// The Used and Sent bytes of one descriptor, read and changed together.
struct ItemState {
    std::uint8_t used = 0;
    std::uint8_t sent = 0;
    friend bool operator==(ItemState, ItemState) = default;
};

class BlockView {
public:
    BlockView() = default;
    BlockView(std::uint8_t *base, std::size_t extent) : base_(base), extent_(extent) {}

    std::uint8_t *Base() const { return base_; }
    std::size_t Extent() const { return extent_; }
    // The whole 8818-byte header lies inside the extent.
    bool HeaderInView() const { return base_ != nullptr && extent_ >= kBlockHeaderSize; }

    // Header fields; only valid when HeaderInView().
    std::uint8_t Mode() const { return Load<std::uint8_t>(offsetof(TGlobalMem, Mode)); }
    std::uint8_t Marker() const { return Load<std::uint8_t>(offsetof(TGlobalMem, Marker)); }
    std::uint8_t Subscribers() const { return Load<std::uint8_t>(offsetof(TGlobalMem, Subscribers)); }
    std::uint16_t BootNumber() const { return Load<std::uint16_t>(offsetof(TGlobalMem, BootNumber)); }
    std::uint16_t BuffNumber() const { return Load<std::uint16_t>(offsetof(TGlobalMem, BuffNumber)); }
    std::uint16_t UseNumber() const { return Load<std::uint16_t>(offsetof(TGlobalMem, UseNumber)); }
    std::uint16_t BuffSize() const { return Load<std::uint16_t>(offsetof(TGlobalMem, BuffSize)); }
    std::int32_t TotalSize() const { return Load<std::int32_t>(offsetof(TGlobalMem, TotalSize)); }
    std::uint16_t UsedItems() const { return Load<std::uint16_t>(offsetof(TGlobalMem, UsedItems)); }

    void SetMode(std::uint8_t v) { Store(offsetof(TGlobalMem, Mode), v); }
    void SetMarker(std::uint8_t v) { Store(offsetof(TGlobalMem, Marker), v); }
    void SetSubscribers(std::uint8_t v) { Store(offsetof(TGlobalMem, Subscribers), v); }
    void SetBootNumber(std::uint16_t v) { Store(offsetof(TGlobalMem, BootNumber), v); }
    void SetBuffNumber(std::uint16_t v) { Store(offsetof(TGlobalMem, BuffNumber), v); }
    void SetUseNumber(std::uint16_t v) { Store(offsetof(TGlobalMem, UseNumber), v); }
    void SetBuffSize(std::uint16_t v) { Store(offsetof(TGlobalMem, BuffSize), v); }
    void SetTotalSize(std::int32_t v) { Store(offsetof(TGlobalMem, TotalSize), v); }
    void SetUsedItems(std::uint16_t v) { Store(offsetof(TGlobalMem, UsedItems), v); }

    // Descriptors, index 0..1099.
    TItemDesc LoadItem(std::uint16_t index) const
    {
        TItemDesc copy;
        std::memcpy(&copy, base_ + ItemOffset(index), sizeof copy);
        return copy;
    }
    void SetItemPt(std::uint16_t index, std::uint32_t v) { Store(ItemOffset(index), v); }
    void SetItemUsed(std::uint16_t index, std::uint8_t v)
    {
        __atomic_store_n(base_ + ItemOffset(index) + offsetof(TItemDesc, Used), v, __ATOMIC_RELEASE);
    }
    void SetItemSent(std::uint16_t index, std::uint8_t v)
    {
        __atomic_store_n(base_ + ItemOffset(index) + offsetof(TItemDesc, Sent), v, __ATOMIC_RELEASE);
    }
    // Takes a free item for this process: Used 0 -> 1 in one atomic step, so
    // two processes never reserve the same item.
    bool TryReserveItem(std::uint16_t index)
    {
        std::uint8_t expected = 0;
        return __atomic_compare_exchange_n(base_ + ItemOffset(index) + offsetof(TItemDesc, Used),
                                           &expected, std::uint8_t{1}, false, __ATOMIC_ACQ_REL,
                                           __ATOMIC_ACQUIRE);
    }
    ItemState LoadState(std::uint16_t index) const
    {
        const std::uint16_t both = __atomic_load_n(StateWord(index), __ATOMIC_ACQUIRE);
        return {static_cast<std::uint8_t>(both & 0xFF), static_cast<std::uint8_t>(both >> 8)};
    }
    // Changes Used and Sent from `from` to `to` in one atomic step; false
    // (and nothing changed) when the item is not in state `from`.
    bool TryChangeState(std::uint16_t index, ItemState from, ItemState to)
    {
        std::uint16_t expected = static_cast<std::uint16_t>(from.used | (from.sent << 8));
        return __atomic_compare_exchange_n(StateWord(index), &expected,
                                           static_cast<std::uint16_t>(to.used | (to.sent << 8)), false,
                                           __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    }
    // Adds `delta` to UsedItems in one atomic step.
    void AddUsedItems(std::int16_t delta)
    {
        __atomic_fetch_add(reinterpret_cast<std::uint16_t *>(base_ + offsetof(TGlobalMem, UsedItems)),
                           static_cast<std::uint16_t>(delta), __ATOMIC_ACQ_REL);
    }
    // Adds one to Subscribers unless it is already `limit` or more.
    bool TryAddSubscriber(std::uint8_t limit)
    {
        std::uint8_t *counter = base_ + offsetof(TGlobalMem, Subscribers);
        std::uint8_t seen = __atomic_load_n(counter, __ATOMIC_ACQUIRE);
        while (seen < limit) {
            if (__atomic_compare_exchange_n(counter, &seen, static_cast<std::uint8_t>(seen + 1), false,
                                            __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return true;
        }
        return false;
    }
    // Clears every descriptor (PtItem 0, Used 0, Sent 0; reserved bytes kept).
    void ClearItems()
    {
        for (std::uint16_t i = 0; i < kMaxItems; ++i) {
            SetItemPt(i, 0);
            SetItemUsed(i, 0);
            SetItemSent(i, 0);
        }
    }

    // True when [offset, offset + size) lies inside the extent.
    bool RangeInView(std::uint64_t offset, std::uint64_t size) const
    {
        return base_ != nullptr && offset <= extent_ && size <= extent_ - offset;
    }

private:
    // Used (low byte) and Sent (high byte) lie side by side at an even offset.
    std::uint16_t *StateWord(std::uint16_t index) const
    {
        return reinterpret_cast<std::uint16_t *>(base_ + ItemOffset(index) + offsetof(TItemDesc, Used));
    }
    static std::size_t ItemOffset(std::uint16_t index)
    {
        return offsetof(TGlobalMem, Items) + static_cast<std::size_t>(index) * sizeof(TItemDesc);
    }
    template <typename T>
    T Load(std::size_t offset) const
    {
        T value;
        std::memcpy(&value, base_ + offset, sizeof value);
        return value;
    }
    template <typename T>
    void Store(std::size_t offset, T value)
    {
        std::memcpy(base_ + offset, &value, sizeof value);
    }

    std::uint8_t *base_ = nullptr;
    std::size_t extent_ = 0;
};

} // namespace convtaux
