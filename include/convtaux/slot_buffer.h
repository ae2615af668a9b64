#pragma once
// TOBuffer: a fixed table of up to 1100 equal items in one TGlobalMem block
// (<convtaux/slot_block.h>).  A producer reserves a free item (FGetItem),
// fills its data area and marks it sent (FSendItem); the consumer reads it
// and releases it (FKillItem).  The block lies in caller-supplied memory, in
// practice a named shared mapping (bmShared: FAlloc lays it out, FSubscribe
// attaches to it), or on the object's own heap (bmHeap: Pinit lays it out).
//
//   TOBuffer buffer;                       // zeroed, like fresh memory
//   TPError *err = nullptr;
//   buffer.Pinit(1, 0, 1, 78, 720, bmShared, err);   // err == &buffer.Err()
//   buffer.FAlloc(view);                   // view of buffer.TotalSize() bytes
//   std::uint8_t *data = nullptr;
//   std::uint16_t id = buffer.FGetItem(data);        // 0, data == view + 8818
//   std::memcpy(data, &record, 720);
//   buffer.FSendItem(id)->Code;            // 0
//
// A TOBuffer begins with its status record: the object's address is the
// address of Err(), and every reporting operation returns it after handing
// the outcome to FSetError (code 0 = success).
//
// Its fields are private; callers read them through accessors named after
// them, the names of the buffer's long-standing interface (Err(),
// FileFlag(), Share(), PtGlobalMem_(), BuffNumber(), BuffSize(),
// TotalSize()), as the task list (<convtaux/task_list.h>) and the message
// link (<convtaux/message_link.h>) do.  Only the buffer's operations write
// them.  The object's size and layout are part of the ABI: it is set up in
// place, and a link holds one by value.
//
// The eight virtual operations go through the object's table, in this slot
// order: PInitVirt, PAfterInit, PDoneVirt, FAlloc, FGetItem, FKillItem,
// FRestorBootState, PKillAll.  A derived kind of buffer is made with its
// own table (whose entries may call the Default* functions):
//
//   TOBufferVmt table = kTOBufferVmt;
//   table.FKillItem = &CountingKill;       // calls TOBuffer::DefaultFKillItem
//   TOBuffer counting(table);
//
// The block is written by other processes too: every operation checks the
// header it reads, copies a descriptor once before looking at it and touches
// an item's data only inside the block's extent (the bytes of the view).
// Processes share the block through atomic steps on its state words; one
// TOBuffer object itself is used by one thread at a time.

#include <convtaux/export.h>
#include <convtaux/slot_block.h>
#include <convtaux/status_record.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace convtaux {

class TOBuffer;

struct TOBufferVmt {
    void (*PInitVirt)(TOBuffer &self);
    void (*PAfterInit)(TOBuffer &self);
    void (*PDoneVirt)(TOBuffer &self);
    TPError *(*FAlloc)(TOBuffer &self, void *Pt);
    std::uint16_t (*FGetItem)(TOBuffer &self, std::uint8_t *&address);
    TPError *(*FKillItem)(TOBuffer &self, std::uint16_t Id);
    TPError *(*FRestorBootState)(TOBuffer &self);
    void (*PKillAll)(TOBuffer &self);
};

// The table of TOBuffer itself.
CONVTAUX_MESSAGING_EXPORT extern const TOBufferVmt kTOBufferVmt;

// One reservation of an item: its index and the item's generation when it
// was reserved (<convtaux/slot_block.h>).
struct ItemToken {
    std::uint16_t id = 0;
    std::uint16_t generation = 0;
};

class CONVTAUX_MESSAGING_EXPORT TOBuffer {
public:
    // A buffer of TOBuffer's own kind, or of the kind whose table is given
    // (which must outlive it); zeroed, like fresh memory, until Pinit.
    TOBuffer() noexcept = default;
    explicit TOBuffer(const TOBufferVmt &table) noexcept : vmt_(&table) {}

    // The fields, for callers to read; only the operations write them.
    // The status record: outcome and call path of the last reporting call.
    const TPError &Err() const noexcept { return err_; }
    // The Err2File given to Pinit (1 after PInitVirt); nothing consults it.
    std::uint8_t FileFlag() const noexcept { return fileFlag_; }
    TOBufferMode Share() const noexcept { return share_; }
    // The block; nullptr when there is none.
    const std::uint8_t *PtGlobalMem_() const noexcept { return ptGlobalMem_; }
    // Number of items, size of one item's data, size of the block in bytes
    // (BuffNumber() * BuffSize() + 8819).
    std::uint16_t BuffNumber() const noexcept { return buffNumber_; }
    std::uint16_t BuffSize() const noexcept { return buffSize_; }
    std::int32_t TotalSize() const noexcept { return totalSize_; }
    // The generation of the item the last FGetItem reserved: with its index,
    // the ItemToken that FSendItemFrom and ChangeItemState take.
    std::uint16_t ReservedGeneration_() const noexcept { return reservedGeneration_; }

    // Constructor: sets the object up in place, checking its arguments
    // first.  `PErr` receives &Err() unless share is bmNone.
    void Pinit(std::uint8_t enabled, std::uint8_t traceAll, std::uint8_t err2File,
               std::uint16_t BuffNumber_, std::uint16_t BuffSize_, TOBufferMode share,
               TPError *&PErr);

    // Virtual operations, through the object's table.
    void PInitVirt() { vmt_->PInitVirt(*this); }
    void PAfterInit() { vmt_->PAfterInit(*this); }
    void PDoneVirt() { vmt_->PDoneVirt(*this); }
    // Lays a new block out at Pt, which holds at least TotalSize() bytes.
    TPError *FAlloc(void *Pt) { return vmt_->FAlloc(*this, Pt); }
    // Reserves the first free item: its index, and its data in `address`;
    // index 0 and nullptr when none is free.
    std::uint16_t FGetItem(std::uint8_t *&address) { return vmt_->FGetItem(*this, address); }
    TPError *FKillItem(std::uint16_t Id) { return vmt_->FKillItem(*this, Id); }
    TPError *FRestorBootState() { return vmt_->FRestorBootState(*this); }
    void PKillAll() { vmt_->PKillAll(*this); }

    // Attaches to the block laid out at Pt by another object; `viewSize` is
    // the number of bytes mapped at Pt.
    TPError *FSubscribe(void *Pt, std::size_t viewSize);
    TPError *FSendItem(std::uint16_t Id);
    // FSendItem for a sender that still holds `token`: copies `bytes` bytes
    // of `data` (at most the item's size) into the item and marks it sent.
    // Outcomes as FSendItem's; an item released and reserved again since
    // counts as not reserved (10, 5), and then nothing is copied.  The copy
    // is made in state (1, kSentWriting), from which nobody takes the item.
    TPError *FSendItemFrom(ItemToken token, const std::uint8_t *data, std::size_t bytes);
    // Counts one more subscriber in the block; false at 200 or without block.
    bool FAddSubscriber();

    // The Used and Sent bytes of item Id ({0, 0} outside the block).
    ItemState ItemStateOf(std::uint16_t Id) const;
    // Changes item Id from state `from` to `to` in one atomic step, keeping
    // UsedItems true; false when the item was not in state `from`.  The
    // steps the link takes besides reserving and releasing:
    //   emitter sending (FSendItemFrom)          {1,0} -> {1,4} -> {1,1}
    //   emitter whose 1134 could not be posted   {1,1} -> {0,0}
    //   receiver taking a sent item              {1,1} -> {1,2} -> {0,0}
    //   next receiver, block of a dead receiver  {1,1} -> {1,2} -> {1,3}
    //   owner, a reservation left for seconds    {1,0} -> {0,0}
    bool ChangeItemState(std::uint16_t Id, ItemState from, ItemState to);
    // The same for the reservation `token` only.
    bool ChangeItemState(ItemToken token, ItemState from, ItemState to);
    // Item Id's state with its generation ({} outside the block).
    ItemWord ItemWordOf(std::uint16_t Id) const;
    // Items whose state the calls above may look at.
    std::uint16_t StateItemCount() const;

    // For the consumer: the descriptor of item Id (copied) and its data area
    // when it lies inside the block, else nullptr.
    bool ReadItem(std::uint16_t Id, TItemDesc &desc, std::uint8_t *&data) const;

    static void DefaultPInitVirt(TOBuffer &self);
    static void DefaultPAfterInit(TOBuffer &self);
    static void DefaultPDoneVirt(TOBuffer &self);
    static TPError *DefaultFAlloc(TOBuffer &self, void *Pt);
    static std::uint16_t DefaultFGetItem(TOBuffer &self, std::uint8_t *&address);
    static TPError *DefaultFKillItem(TOBuffer &self, std::uint16_t Id);
    static TPError *DefaultFRestorBootState(TOBuffer &self);
    static void DefaultPKillAll(TOBuffer &self);

    // The library's way to what only it writes: defined inside the library,
    // not installed.
    struct CONVTAUX_NO_EXPORT Impl;

private:
    TPError err_{};
    std::uint8_t fileFlag_ = 0;
    TOBufferMode share_ = bmNone;
    std::uint8_t *ptGlobalMem_ = nullptr;
    std::uint16_t buffNumber_ = 0;
    std::uint16_t buffSize_ = 0;
    std::int32_t totalSize_ = 0;
    // Bytes of the block that may be touched from ptGlobalMem_ on.
    std::size_t blockExtent_ = 0;
    // Bytes every item's data area must offer inside the block before it is
    // handed out (at least buffSize_; a link raises it to its record size).
    std::size_t minItemBytes_ = 0;
    std::uint16_t reservedGeneration_ = 0;
    const TOBufferVmt *vmt_ = &kTOBufferVmt;

    // Checked where the private fields can be named: the object's address
    // is its status record's.
    static constexpr void CheckLayout() noexcept
    {
        static_assert(std::is_standard_layout_v<TOBuffer>);
        static_assert(offsetof(TOBuffer, err_) == 0, "a TOBuffer begins with its status record");
    }
};

static_assert(std::is_standard_layout_v<TOBuffer>);

} // namespace convtaux
