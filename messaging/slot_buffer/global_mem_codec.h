#pragma once
// Field-by-field access to a TGlobalMem block (<convtaux/slot_block.h>) that lies in
// memory other processes may write at any time.  Every read copies the bytes
// out first (a descriptor is copied whole, once) and every access is checked
// against the block's extent: the number of bytes that may be touched from its
// first byte.  Nothing here follows a value read from the block.
//
//   BlockView block{view, 65699};
//   if (block.HeaderInView() && block.Marker() == kBlockMarker) {
//       TItemDesc item = block.LoadItem(3);        // one copy, then checks
//   }

#include <convtaux/slot_block.h>

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace convtaux {

// Fields that processes change atomically through std::atomic_ref: the block
// keeps its packed layout, so each such field must sit at a multiple of the
// alignment atomic_ref requires, and the operations must not fall back to a
// lock (a lock inside one process means nothing to another).
static_assert(std::atomic_ref<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint16_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint8_t>::required_alignment == 1);
inline constexpr std::size_t kStateWordAlignment = std::atomic_ref<std::uint16_t>::required_alignment;
static_assert(offsetof(TGlobalMem, UsedItems) % kStateWordAlignment == 0);
static_assert(offsetof(TGlobalMem, Items) % kStateWordAlignment == 0);
static_assert(sizeof(TItemDesc) % kStateWordAlignment == 0);
static_assert(offsetof(TItemDesc, Used) % kStateWordAlignment == 0);
static_assert(offsetof(TItemDesc, Sent) == offsetof(TItemDesc, Used) + 1,
              "Used and Sent form one 16-bit state word");
// Used, Sent and the item's generation (the descriptor's last two bytes) form
// one 32-bit word, changed in one atomic step.
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free);
static_assert(offsetof(TGlobalMem, Items) % std::atomic_ref<std::uint32_t>::required_alignment == 0);
static_assert(offsetof(TItemDesc, Used) % std::atomic_ref<std::uint32_t>::required_alignment == 0);
static_assert(offsetof(TItemDesc, Reserved) == offsetof(TItemDesc, Used) + 2,
              "the generation follows Used and Sent");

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
    // Marker is read with acquire and written with release: a reader that sees
    // 0xA5 also sees the header and descriptors written before it.
    std::uint8_t Marker() const
    {
        return AtomicAt<std::uint8_t>(offsetof(TGlobalMem, Marker)).load(std::memory_order_acquire);
    }
    std::uint8_t Subscribers() const { return Load<std::uint8_t>(offsetof(TGlobalMem, Subscribers)); }
    std::uint16_t BootNumber() const { return Load<std::uint16_t>(offsetof(TGlobalMem, BootNumber)); }
    std::uint16_t BuffNumber() const { return Load<std::uint16_t>(offsetof(TGlobalMem, BuffNumber)); }
    std::uint16_t UseNumber() const { return Load<std::uint16_t>(offsetof(TGlobalMem, UseNumber)); }
    std::uint16_t BuffSize() const { return Load<std::uint16_t>(offsetof(TGlobalMem, BuffSize)); }
    std::int32_t TotalSize() const { return Load<std::int32_t>(offsetof(TGlobalMem, TotalSize)); }
    std::uint16_t UsedItems() const
    {
        return AtomicAt<std::uint16_t>(offsetof(TGlobalMem, UsedItems)).load(std::memory_order_acquire);
    }

    void SetMode(std::uint8_t v) { Store(offsetof(TGlobalMem, Mode), v); }
    void SetMarker(std::uint8_t v)
    {
        AtomicAt<std::uint8_t>(offsetof(TGlobalMem, Marker)).store(v, std::memory_order_release);
    }
    void SetSubscribers(std::uint8_t v) { Store(offsetof(TGlobalMem, Subscribers), v); }
    void SetBootNumber(std::uint16_t v) { Store(offsetof(TGlobalMem, BootNumber), v); }
    void SetBuffNumber(std::uint16_t v) { Store(offsetof(TGlobalMem, BuffNumber), v); }
    void SetUseNumber(std::uint16_t v) { Store(offsetof(TGlobalMem, UseNumber), v); }
    void SetBuffSize(std::uint16_t v) { Store(offsetof(TGlobalMem, BuffSize), v); }
    void SetTotalSize(std::int32_t v) { Store(offsetof(TGlobalMem, TotalSize), v); }
    void SetUsedItems(std::uint16_t v)
    {
        AtomicAt<std::uint16_t>(offsetof(TGlobalMem, UsedItems)).store(v, std::memory_order_release);
    }

    // Descriptors, index 0..1099.
    TItemDesc LoadItem(std::uint16_t index) const
    {
        TItemDesc copy;
        std::memcpy(&copy, At(ItemOffset(index), sizeof copy), sizeof copy);
        return copy;
    }
    void SetItemPt(std::uint16_t index, std::uint32_t v) { Store(ItemOffset(index), v); }
    void SetItemUsed(std::uint16_t index, std::uint8_t v)
    {
        AtomicAt<std::uint8_t>(ItemOffset(index) + offsetof(TItemDesc, Used)).store(v, std::memory_order_release);
    }
    void SetItemSent(std::uint16_t index, std::uint8_t v)
    {
        AtomicAt<std::uint8_t>(ItemOffset(index) + offsetof(TItemDesc, Sent)).store(v, std::memory_order_release);
    }
    // Takes a free item for this process: Used 0 -> 1 in one atomic step, so
    // two processes never reserve the same item.  `generation` receives the
    // reservation's generation.
    bool TryReserveItem(std::uint16_t index, std::uint16_t &generation)
    {
        const std::atomic_ref<std::uint32_t> word = Word(index);
        std::uint32_t seen = word.load(std::memory_order_acquire);
        while ((seen & 0xFF) == 0) {
            if (word.compare_exchange_weak(seen, seen | 1u, std::memory_order_acq_rel, std::memory_order_acquire)) {
                generation = static_cast<std::uint16_t>(seen >> 16);
                return true;
            }
        }
        return false;
    }
    ItemState LoadState(std::uint16_t index) const { return LoadWord(index).state; }
    ItemWord LoadWord(std::uint16_t index) const { return Unpack(Word(index).load(std::memory_order_acquire)); }
    // Changes Used and Sent from `from` to `to` in one atomic step, whatever
    // the generation; false (and nothing changed) when the item is not in
    // state `from`.  A change to Used 0 (a release) starts a new generation.
    bool TryChangeState(std::uint16_t index, ItemState from, ItemState to)
    {
        const std::atomic_ref<std::uint32_t> word = Word(index);
        std::uint32_t seen = word.load(std::memory_order_acquire);
        for (;;) {
            const ItemWord current = Unpack(seen);
            if (current.state != from)
                return false;
            if (word.compare_exchange_weak(seen, Pack(Next(current, to)), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
                return true;
        }
    }
    // The same for one reservation: only while the item is in state `from`
    // with the generation `generation`.
    bool TryChangeState(std::uint16_t index, std::uint16_t generation, ItemState from, ItemState to)
    {
        std::uint32_t expected = Pack({from, generation});
        return Word(index).compare_exchange_strong(expected, Pack(Next({from, generation}, to)),
                                                   std::memory_order_acq_rel, std::memory_order_acquire);
    }
    // Adds `delta` to UsedItems in one atomic step (modulo 2^16, as the
    // field's own arithmetic).
    void AddUsedItems(std::int16_t delta)
    {
        AtomicAt<std::uint16_t>(offsetof(TGlobalMem, UsedItems))
            .fetch_add(static_cast<std::uint16_t>(delta), std::memory_order_acq_rel);
    }
    // Adds one to Subscribers unless it is already `limit` or more.
    bool TryAddSubscriber(std::uint8_t limit)
    {
        const std::atomic_ref<std::uint8_t> counter = AtomicAt<std::uint8_t>(offsetof(TGlobalMem, Subscribers));
        std::uint8_t seen = counter.load(std::memory_order_acquire);
        while (seen < limit) {
            if (counter.compare_exchange_strong(seen, static_cast<std::uint8_t>(seen + 1),
                                                std::memory_order_acq_rel, std::memory_order_acquire))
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
    // Used (lowest byte), Sent and the generation (highest 16 bits) lie side
    // by side at a multiple of four.
    std::atomic_ref<std::uint32_t> Word(std::uint16_t index) const
    {
        return AtomicAt<std::uint32_t>(ItemOffset(index) + offsetof(TItemDesc, Used));
    }
    static std::uint32_t Pack(ItemWord w)
    {
        return static_cast<std::uint32_t>(w.state.used) | (static_cast<std::uint32_t>(w.state.sent) << 8)
               | (static_cast<std::uint32_t>(w.generation) << 16);
    }
    static ItemWord Unpack(std::uint32_t w)
    {
        return {{static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>((w >> 8) & 0xFF)},
                static_cast<std::uint16_t>(w >> 16)};
    }
    // The word after a change to `to`: a release starts a new generation.
    static ItemWord Next(ItemWord current, ItemState to)
    {
        const bool release = current.state.used != 0 && to.used == 0;
        return {to, static_cast<std::uint16_t>(current.generation + (release ? 1 : 0))};
    }
    static std::size_t ItemOffset(std::uint16_t index)
    {
        assert(index < kMaxItems);
        return offsetof(TGlobalMem, Items) + static_cast<std::size_t>(index) * sizeof(TItemDesc);
    }
    // The `size` bytes at `offset`, which lie inside the extent: callers check
    // HeaderInView() before they touch the header or a descriptor.
    std::uint8_t *At(std::size_t offset, [[maybe_unused]] std::size_t size) const
    {
        assert(RangeInView(offset, size));
        return base_ + offset;
    }
    // The T at `offset`, accessed atomically.  Blocks start on a page
    // (a mapping) or on an allocation boundary (heap, test memory), and every
    // field reached this way lies at a multiple of its alignment.
    template <typename T>
    std::atomic_ref<T> AtomicAt(std::size_t offset) const
    {
        std::uint8_t *where = At(offset, sizeof(T));
        assert(reinterpret_cast<std::uintptr_t>(where) % std::atomic_ref<T>::required_alignment == 0);
        return std::atomic_ref<T>(*reinterpret_cast<T *>(where));
    }
    template <typename T>
    T Load(std::size_t offset) const
    {
        T value;
        std::memcpy(&value, At(offset, sizeof value), sizeof value);
        return value;
    }
    template <typename T>
    void Store(std::size_t offset, T value)
    {
        std::memcpy(At(offset, sizeof value), &value, sizeof value);
    }

    std::uint8_t *base_ = nullptr;
    std::size_t extent_ = 0;
};

} // namespace convtaux
