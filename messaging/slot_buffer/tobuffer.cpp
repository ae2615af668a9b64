/*
 * Implements the slot buffer. An object either lays out a block of descriptors and data areas (on
 * the heap, or in memory the caller supplies) or attaches to a block another process laid out. It
 * then hands out items, marks them sent and frees them. Every block access goes through a
 * BlockView built from ptGlobalMem_ and blockExtent_, and every item state change is one atomic
 * step on a descriptor's Used/Sent/generation word. Overridable steps go through kTOBufferVmt,
 * whose Default functions are defined here. Most steps store their prototype in the error record's
 * CallPath and end by reporting a status through FSetError.
 */
#include "messaging/slot_buffer/tobuffer.h"

#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/slot_buffer/global_mem_codec.h"
#include "messaging/slot_buffer/heap_blocks.h"
#include "messaging/slot_buffer/tobuffer_status.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace convtaux {

// The order of entries must match the TOBufferVmt fields, because the initializer is positional.
const TOBufferVmt kTOBufferVmt = {
    &TOBuffer::DefaultPInitVirt,  &TOBuffer::DefaultPAfterInit,     &TOBuffer::DefaultPDoneVirt,
    &TOBuffer::DefaultFAlloc,     &TOBuffer::DefaultFGetItem,       &TOBuffer::DefaultFKillItem,
    &TOBuffer::DefaultFRestorBootState, &TOBuffer::DefaultPKillAll,
};

namespace {

BlockView View(const TOBuffer &self)
{
    return BlockView(TOBuffer::Impl::Block(self), TOBuffer::Impl::BlockExtent(self));
}

// Every status, success included, goes through the object's own error record.
TPError *Report(TOBuffer &self, StatusOutcome outcome, std::string_view text = {})
{
    return FSetError(0, TOBuffer::Impl::Err(self), outcome, text);
}

void WritePrototype(TOBuffer &self, const char *text) { TOBuffer::Impl::Err(self).CallPath.Assign(text); }

// Bytes an item's data area must offer before it is used.
std::size_t ItemBytes(const TOBuffer &self)
{
    // The larger of BuffSize and MinItemBytes. For example, BuffSize 720 needs 720 bytes unless
    // MinItemBytes is larger.
    return std::max<std::size_t>(self.BuffSize(), TOBuffer::Impl::MinItemBytes(self));
}

// The data area a descriptor names, or nullptr when it has none that lies
// wholly inside the block.
std::uint8_t *ResolveItem(const TOBuffer &self, const TItemDesc &desc)
{
    if (desc.PtItem == 0)
        return nullptr;
    const BlockView block = View(self);
    const std::size_t bytes = ItemBytes(self);
    // In a heap block, PtItem is a token for the table; in any other block it is a byte offset
    // from the block's base.
    if (IsHeapBlock(block.Base()))
        return HeapItemArea(block.Base(), desc.PtItem, bytes);
    // The offset must lie past the header, and the whole area must fit. For example, with an
    // extent of 20000 and 720-byte items, offset 19500 fails because 19500 + 720 > 20000.
    if (desc.PtItem < kBlockHeaderSize || !block.RangeInView(desc.PtItem, bytes))
        return nullptr;
    return block.Base() + desc.PtItem;
}

// Descriptors that the bounds `count` of the header may reach.
std::uint16_t ClampToTable(std::uint16_t count) { return std::min(count, kMaxItems); }

} // namespace

void TOBuffer::Pinit(std::uint8_t enabled, std::uint8_t traceAll, std::uint8_t err2File,
                     std::uint16_t BuffNumber_, std::uint16_t BuffSize_, TOBufferMode share,
                     TPError *&PErr)
{
    // With share mode bmNone, this reports success and returns before any reset, and PErr is not
    // set.
    if (share == bmNone) {
        Report(*this, kSucceeded);
        return;
    }
    // PInitVirt resets the fields first, so every early return below leaves an object with no
    // block.
    PInitVirt();
    PErr = &err_;
    err_.Enabled = enabled;
    err_.TraceAll = traceAll;
    PInitObjectErr(BufferModuleRecord(), err_, "TOBuffer", err2File, "");
    WritePrototype(*this, kPinitPrototype);

    // More than kMaxItems descriptors cannot fit in the table.
    if (BuffNumber_ > kMaxItems) {
        Report(*this, tobuffer_status::kTooManyItems);
        return;
    }
    share_ = share;
    fileFlag_ = err2File;
    buffNumber_ = BuffNumber_;
    buffSize_ = BuffSize_;
    // The multiplication is done in 32 unsigned bits. For example, 10 items of 720 bytes give 7200
    // plus kTotalSizeExtra.
    totalSize_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(BuffSize_) * BuffNumber_
                                          + kTotalSizeExtra);
    ptGlobalMem_ = nullptr;
    blockExtent_ = 0;

    // Only shared blocks have a size limit here; a heap block's areas are separate allocations.
    if (share_ == bmShared && totalSize_ > kMaxSharedTotalSize) {
        Report(*this, tobuffer_status::kSharedBlockTooLarge);
        return;
    }
    if (share_ == bmHeap) {
        const BufferHeap &heap = CurrentBufferHeap();
        auto *header = static_cast<std::uint8_t *>(heap.allocate(kHeapHeaderAllocation));
        if (header == nullptr) {
            Report(*this, tobuffer_status::kHeapNotAllocated);
            return;
        }
        ptGlobalMem_ = header;
        // The extent covers only the header allocation, because each data area lies in its own
        // allocation.
        blockExtent_ = kHeapHeaderAllocation;
        BlockView block = View(*this);
        block.SetMode(bmHeap);
        block.SetSubscribers(0);
        block.SetBootNumber(buffNumber_);
        block.SetBuffNumber(buffNumber_);
        block.SetUseNumber(buffNumber_);
        block.SetBuffSize(buffSize_);
        block.SetTotalSize(totalSize_);
        block.SetUsedItems(0);
        // ClearItems clears all kMaxItems descriptors. The loop below then sets up the first count
        // of them.
        block.ClearItems();

        std::vector<std::uint8_t *> areas;
        const std::uint16_t count = block.BuffNumber();
        for (std::uint16_t i = 0; i < count; ++i) {
            auto *area = static_cast<std::uint8_t *>(heap.allocate(block.BuffSize()));
            if (area == nullptr) {
                // The areas allocated so far are registered even on failure, so that
                // DefaultPDoneVirt, which finds them through the table, can release them.
                RegisterHeapBlock(header, this, std::move(areas), buffSize_);
                Report(*this, tobuffer_status::kHeapNotAllocated);
                return;
            }
            areas.push_back(area);
            block.SetItemUsed(i, 0);
            block.SetItemSent(i, 0);
            block.SetItemPt(i, static_cast<std::uint32_t>(i) + 1);   // token of areas[i]
        }
        RegisterHeapBlock(header, this, std::move(areas), buffSize_);
        // The marker is set after the table entry exists, so a subscriber that sees the marker
        // also finds the areas.
        block.SetMarker(kBlockMarker);
    }
    PAfterInit();
    Report(*this, kSucceeded);
}

// Restores the defaults: heap mode, zero sizes and no block.
void TOBuffer::DefaultPInitVirt(TOBuffer &self)
{
    self.fileFlag_ = 1;
    self.share_ = bmHeap;
    self.buffNumber_ = 0;
    self.buffSize_ = 0;
    self.totalSize_ = 0;
    self.ptGlobalMem_ = nullptr;
    self.blockExtent_ = 0;
}

void TOBuffer::DefaultPAfterInit(TOBuffer &) {}

TPError *TOBuffer::DefaultFAlloc(TOBuffer &self, void *Pt)
{
    WritePrototype(self, kFAllocPrototype);
    // A heap object already made its own block in Pinit, so it cannot also lay one out in caller
    // memory.
    if (self.share_ == bmHeap)
        return Report(self, tobuffer_status::kAllocOnHeapBuffer);
    if (Pt == nullptr)
        return Report(self, tobuffer_status::kNoAddress);

    self.ptGlobalMem_ = static_cast<std::uint8_t *>(Pt);
    // The extent is never smaller than the header, even when totalSize_ is smaller, so the header
    // setters below stay inside it.
    self.blockExtent_ = std::max<std::size_t>(static_cast<std::uint32_t>(self.totalSize_), kBlockHeaderSize);
    BlockView block = View(self);
    block.SetMode(self.share_);
    block.SetSubscribers(0);
    block.SetBuffNumber(self.buffNumber_);
    block.SetUseNumber(self.buffNumber_);
    block.SetBuffSize(self.buffSize_);
    block.SetTotalSize(self.totalSize_);
    block.SetUsedItems(0);
    block.ClearItems();
    const std::uint16_t count = ClampToTable(block.BuffNumber());
    const std::uint16_t size = block.BuffSize();
    for (std::uint16_t i = 0; i < count; ++i) {
        block.SetItemUsed(i, 0);
        block.SetItemSent(i, 0);
        block.SetItemPt(i, SharedItemOffset(i, size));
    }
    block.SetMarker(kBlockMarker);   // a release store: the layout above comes first
    return Report(self, kSucceeded);
}

TPError *TOBuffer::FSubscribe(void *Pt, std::size_t viewSize)
{
    WritePrototype(*this, kFSubscribePrototype);
    if (Pt == nullptr)
        return Report(*this, tobuffer_status::kNoAddress);

    ptGlobalMem_ = static_cast<std::uint8_t *>(Pt);
    const bool heapBlock = IsHeapBlock(Pt);
    // A block found in the heap table gets its header allocation as extent; any other block gets
    // the caller's view size.
    blockExtent_ = heapBlock ? kHeapHeaderAllocation : viewSize;
    const BlockView block = View(*this);
    if (!block.HeaderInView() || block.Marker() != kBlockMarker)
        return Report(*this, tobuffer_status::kBadMarker);

    const std::uint16_t count = block.BuffNumber();
    const std::uint16_t size = block.BuffSize();
    // The product is computed in 64 bits, so adding the header size or the extra cannot wrap.
    const std::uint64_t data = static_cast<std::uint64_t>(count) * size;
    // A shared block's data areas must fit in the mapped view. A heap block's areas lie outside it
    // and are not checked here.
    const bool dataOutsideView = !heapBlock && data + kBlockHeaderSize > viewSize;
    if (count > kMaxItems || data + kTotalSizeExtra > static_cast<std::uint64_t>(kMaxSharedTotalSize)
        || dataOutsideView)
        return Report(*this, tobuffer_status::kBlockTooLarge);

    // The mode and sizes come from the block, not from this object's Pinit arguments.
    share_ = static_cast<TOBufferMode>(block.Mode());
    buffNumber_ = count;
    buffSize_ = size;
    totalSize_ = block.TotalSize();
    return Report(*this, kSucceeded);
}

bool TOBuffer::FAddSubscriber()
{
    BlockView block = View(*this);
    return block.HeaderInView() && block.TryAddSubscriber(kMaxSubscribers);
}

// Returns the reserved index and sets address. When no item is free, it returns 0 with a nullptr
// address, so only the address tells failure apart from item 0.
std::uint16_t TOBuffer::DefaultFGetItem(TOBuffer &self, std::uint8_t *&address)
{
    address = nullptr;
    BlockView block = View(self);
    if (!block.HeaderInView())
        return 0;
    const std::uint16_t count = ClampToTable(block.UseNumber());
    for (std::uint16_t i = 0; i < count; ++i) {
        const TItemDesc desc = block.LoadItem(i);
        // This check uses the copied descriptor, which may be stale. TryReserveItem checks Used
        // again atomically before taking the item.
        if (desc.Used != 0)
            continue;
        std::uint8_t *data = ResolveItem(self, desc);
        // The reservation's generation is stored in reservedGeneration_ for later token-based
        // calls.
        if (data == nullptr || !block.TryReserveItem(i, self.reservedGeneration_))
            continue;
        block.AddUsedItems(1);
        address = data;
        return i;
    }
    return 0;
}

TPError *TOBuffer::FSendItem(std::uint16_t Id)
{
    WritePrototype(*this, kFSendItemPrototype);
    BlockView block = View(*this);
    // Sending checks the index against BuffNumber, while reserving scans up to UseNumber.
    const std::uint16_t count = block.HeaderInView() ? ClampToTable(block.BuffNumber()) : 0;
    if (Id >= count)
        return Report(*this, tobuffer_status::kItemOutOfRange);
    const TItemDesc desc = block.LoadItem(Id);
    if (desc.Used == 0)
        return Report(*this, tobuffer_status::kItemNotReserved);
    if (desc.Sent != 0)
        return Report(*this, tobuffer_status::kItemAlreadySent);
    if (ResolveItem(*this, desc) == nullptr)
        return Report(*this, tobuffer_status::kItemWithoutData);
    // Only a reserved item becomes sent: the block's owner may have released
    // it meanwhile (a reservation left for seconds).
    if (!block.TryChangeState(Id, kItemReserved, kItemSent))
        return Report(*this, block.LoadState(Id).used == 0 ? tobuffer_status::kItemNotReserved
                                                           : tobuffer_status::kItemAlreadySent);
    return Report(*this, kSucceeded);
}

// Writes the record into a reserved item and marks it sent, all tied to one reservation's
// generation.
TPError *TOBuffer::FSendItemFrom(ItemToken token, const std::uint8_t *data, std::size_t bytes)
{
    WritePrototype(*this, kFSendItemPrototype);
    BlockView block = View(*this);
    const std::uint16_t count = block.HeaderInView() ? ClampToTable(block.BuffNumber()) : 0;
    if (token.id >= count)
        return Report(*this, tobuffer_status::kItemOutOfRange);
    const TItemDesc desc = block.LoadItem(token.id);
    std::uint8_t *area = ResolveItem(*this, desc);
    // Ours while it is reserved with our generation; the owner may have taken
    // it back (a reservation left for seconds) and another sender taken it.
    if (area == nullptr || !block.TryChangeState(token.id, token.generation, kItemReserved, kItemWriting)) {
        const ItemWord now = block.LoadWord(token.id);
        if (now.state.used == 0 || now.generation != token.generation)
            return Report(*this, tobuffer_status::kItemNotReserved);
        if (now.state.sent != kSentNot)
            return Report(*this, tobuffer_status::kItemAlreadySent);
        return Report(*this, tobuffer_status::kItemWithoutData);
    }
    // The copy is cut to the item's size. For example, 1000 bytes into a 720-byte item copies 720.
    std::memcpy(area, data, std::min(bytes, ItemBytes(*this)));
    // The move from Writing to Sent uses acq_rel ordering, so a reader that sees Sent also sees
    // the copied bytes.
    block.TryChangeState(token.id, token.generation, kItemWriting, kItemSent);
    return Report(*this, kSucceeded);
}

TPError *TOBuffer::DefaultFKillItem(TOBuffer &self, std::uint16_t Id)
{
    WritePrototype(self, kFKillItemPrototype);
    BlockView block = View(self);
    const std::uint16_t count = block.HeaderInView() ? ClampToTable(block.UseNumber()) : 0;
    if (Id >= count)
        return Report(self, tobuffer_status::kItemOutOfRange);
    // The loop retries until it frees the item in whatever state it is in. If another party frees
    // the item first, the call reports NotReserved instead.
    for (;;) {
        const ItemState state = block.LoadState(Id);
        if (state.used == 0)
            return Report(self, tobuffer_status::kItemNotReserved);
        if (block.TryChangeState(Id, state, kItemFree))
            break;
    }
    // UsedItems is decremented only after this call's own release succeeded, so one item is never
    // counted twice.
    block.AddUsedItems(-1);
    return Report(self, kSucceeded);
}

void TOBuffer::DefaultPKillAll(TOBuffer &self)
{
    const BlockView block = View(self);
    if (!block.HeaderInView())
        return;
    const std::uint16_t count = ClampToTable(block.UseNumber());
    // Each item goes through the overridable FKillItem, so overrides see every release.
    for (std::uint16_t i = 0; i < count; ++i)
        if (block.LoadItem(i).Used != 0)
            self.FKillItem(i);
}

TPError *TOBuffer::DefaultFRestorBootState(TOBuffer &self)
{
    WritePrototype(self, kFRestorBootStatePrototype);
    if (!View(self).HeaderInView())
        return Report(self, tobuffer_status::kNoBlock, "_PtGlobalMem");
    // Items are freed before the header is reset. The descriptors' PtItem values are kept.
    self.PKillAll();
    BlockView block = View(self);
    block.SetSubscribers(0);
    block.SetBootNumber(self.buffNumber_);
    block.SetBuffNumber(self.buffNumber_);
    block.SetUseNumber(self.buffNumber_);
    block.SetBuffSize(self.buffSize_);
    block.SetTotalSize(self.totalSize_);
    block.SetUsedItems(0);
    return Report(self, kSucceeded);
}

void TOBuffer::DefaultPDoneVirt(TOBuffer &self)
{
    if (self.ptGlobalMem_ == nullptr)
        return;
    WritePrototype(self, kPDoneVirtPrototype);
    const BlockView block = View(self);
    // Only the object that laid a heap block out releases it; a mapping is
    // never released here.
    if (block.HeaderInView() && block.Mode() == bmHeap && IsHeapBlockOwnedBy(block.Base(), &self)) {
        self.PKillAll();
        const BufferHeap &heap = CurrentBufferHeap();
        // The data areas are released before the header, since the table is keyed by the header's
        // address.
        for (std::uint8_t *area : UnregisterHeapBlock(block.Base()))
            heap.release(area);
        if (!heap.release(block.Base()))
            Report(self, tobuffer_status::kBlockNotReleased, "TGlobalMem");
        // The pointer is cleared even if releasing the header failed.
        self.ptGlobalMem_ = nullptr;
        self.blockExtent_ = 0;
    }
    Report(self, kSucceeded);
}

namespace {

std::uint16_t StateCount(const BlockView &block)
{
    // Only descriptors counted by both BuffNumber and UseNumber can change state here; there are
    // none without a header.
    return block.HeaderInView() ? ClampToTable(std::min(block.BuffNumber(), block.UseNumber())) : 0;
}

} // namespace

bool TOBuffer::ChangeItemState(std::uint16_t Id, ItemState from, ItemState to)
{
    BlockView block = View(*this);
    if (Id >= StateCount(block) || !block.TryChangeState(Id, from, to))
        return false;
    // UsedItems follows any change of Used. For example, {1,0} to {0,0} subtracts one.
    if (from.used != to.used)
        block.AddUsedItems(to.used ? 1 : -1);
    return true;
}

bool TOBuffer::ChangeItemState(ItemToken token, ItemState from, ItemState to)
{
    BlockView block = View(*this);
    if (token.id >= StateCount(block) || !block.TryChangeState(token.id, token.generation, from, to))
        return false;
    if (from.used != to.used)
        block.AddUsedItems(to.used ? 1 : -1);
    return true;
}

ItemWord TOBuffer::ItemWordOf(std::uint16_t Id) const
{
    const BlockView block = View(*this);
    // An index out of range reads as an all-zero word.
    return Id < StateCount(block) ? block.LoadWord(Id) : ItemWord{};
}

ItemState TOBuffer::ItemStateOf(std::uint16_t Id) const
{
    const BlockView block = View(*this);
    return Id < StateCount(block) ? block.LoadState(Id) : ItemState{};
}

std::uint16_t TOBuffer::StateItemCount() const { return StateCount(View(*this)); }

bool TOBuffer::ReadItem(std::uint16_t Id, TItemDesc &desc, std::uint8_t *&data) const
{
    data = nullptr;
    const BlockView block = View(*this);
    if (!block.HeaderInView() || Id >= ClampToTable(block.BuffNumber()))
        return false;
    desc = block.LoadItem(Id);
    // The result is true even when data is nullptr, which means the descriptor is valid but has no
    // usable area.
    data = ResolveItem(*this, desc);
    return true;
}

} // namespace convtaux
