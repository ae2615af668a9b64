#pragma once
// TGlobalMem: the shared slot block.  Several processes read and write these
// bytes, so the layout is a wire format, little-endian and packed:
//
//   offset  width  field
//   ------  -----  -----------------------------------------------------------
//        0      1  Mode          TOBufferMode of the layer-out (1 mapping, 2 heap)
//        1      1  Marker        0xA5 once laid out; anything else: no block
//        2      1  Subscribers   counted subscribers, 0..200
//        3      1  reserved      never written
//        4      2  BootNumber    item count (heap layout, FRestorBootState)
//        6      2  BuffNumber    item count: data areas laid out, bound of sends
//        8      2  UseNumber     item count: bound of reserve / release
//       10      2  BuffSize      bytes of one item's data area
//       12      4  TotalSize     BuffNumber * BuffSize + 8819
//       16   8800  Items[1100]   TItemDesc, 8 bytes each:
//                   +0 4  PtItem  where the item's data lies, 0 = no data area
//                   +4 1  Used    1 reserved, 0 free
//                   +5 1  Sent    1 sent, 0 not (2, 3: taken by the receiver,
//                                  4: being written; docs/formats/shared-block.md)
//                   +6 2  Reserved  the item's generation: how many times it was
//                                  released, modulo 65536 (0 where an earlier
//                                  version laid the block out)
//     8816      2  UsedItems     items reserved and not yet released
//     8818  N*S    data          item i at 8818 + i * BuffSize (shared block)
//
// PtItem: in a block that lies in shared memory it is the item's offset from
// the block's first byte (8818 + i * BuffSize, never 0), so every process
// finds the item in its own view, wherever the view lies.  In a heap block
// (private to one process) it is a non-zero token that the owning object maps
// to a separate data area.  docs/formats/shared-block.md says it in prose.
//
// Code never reads or writes these structs in place: the block may lie at any
// address and other processes change it at any time.  The library goes field
// by field; the structs only pin the offsets down.

#include <convtaux/export.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace convtaux {

enum TOBufferMode : std::uint8_t { bmNone = 0, bmShared = 1, bmHeap = 2 };

inline constexpr std::uint8_t kBlockMarker = 0xA5;
// Values of an item's Sent byte.  The receiver takes a sent item (Collecting)
// before it writes the item's data away, then releases it; in a block whose
// receiver has died, the next receiver leaves each item it took as Collected.
inline constexpr std::uint8_t kSentNot = 0;
inline constexpr std::uint8_t kSentYes = 1;
inline constexpr std::uint8_t kSentCollecting = 2;
inline constexpr std::uint8_t kSentCollected = 3;
// A sender copies its record into its item while the item is in this state,
// which only the sender ends (Sent 1) and nobody takes back.
inline constexpr std::uint8_t kSentWriting = 4;
inline constexpr std::uint16_t kMaxItems = 1100;
inline constexpr std::uint8_t kMaxSubscribers = 200;
inline constexpr std::int32_t kMaxSharedTotalSize = 65535;
inline constexpr std::size_t kBlockHeaderSize = 8818;
// TotalSize is one byte more than the block needs.
inline constexpr std::uint32_t kTotalSizeExtra = 8819;
inline constexpr std::size_t kHeapHeaderAllocation = 8820;

#pragma pack(push, 1)
struct TItemDesc {
    std::uint32_t PtItem;
    std::uint8_t Used;
    std::uint8_t Sent;
    std::uint8_t Reserved[2];  // the item's generation, low byte first
};

struct TGlobalMem {
    std::uint8_t Mode;
    std::uint8_t Marker;
    std::uint8_t Subscribers;
    std::uint8_t Reserved3;
    std::uint16_t BootNumber;
    std::uint16_t BuffNumber;
    std::uint16_t UseNumber;
    std::uint16_t BuffSize;
    std::int32_t TotalSize;
    TItemDesc Items[kMaxItems];
    std::uint16_t UsedItems;
    // the data areas follow in a shared block
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the block is little-endian");
static_assert(sizeof(TItemDesc) == 8);
static_assert(offsetof(TItemDesc, PtItem) == 0);
static_assert(offsetof(TItemDesc, Used) == 4);
static_assert(offsetof(TItemDesc, Sent) == 5);
static_assert(offsetof(TItemDesc, Reserved) == 6);
static_assert(sizeof(TGlobalMem) == kBlockHeaderSize);
static_assert(offsetof(TGlobalMem, Mode) == 0);
static_assert(offsetof(TGlobalMem, Marker) == 1);
static_assert(offsetof(TGlobalMem, Subscribers) == 2);
static_assert(offsetof(TGlobalMem, Reserved3) == 3);
static_assert(offsetof(TGlobalMem, BootNumber) == 4);
static_assert(offsetof(TGlobalMem, BuffNumber) == 6);
static_assert(offsetof(TGlobalMem, UseNumber) == 8);
static_assert(offsetof(TGlobalMem, BuffSize) == 10);
static_assert(offsetof(TGlobalMem, TotalSize) == 12);
static_assert(offsetof(TGlobalMem, Items) == 16);
static_assert(offsetof(TGlobalMem, UsedItems) == 8816);

// Offset of item i's data area in a shared block.
constexpr std::uint32_t SharedItemOffset(std::uint16_t index, std::uint16_t buffSize)
{
    return static_cast<std::uint32_t>(kBlockHeaderSize)
           + static_cast<std::uint32_t>(index) * buffSize;
}

// The Used and Sent bytes of one descriptor, read and changed together.
struct ItemState {
    std::uint8_t used = 0;
    std::uint8_t sent = 0;
    friend bool operator==(ItemState, ItemState) = default;
};

// The states of an item's life: free, reserved by a sender, being written,
// sent, taken by the receiver, and left collected by a receiver that died.
inline constexpr ItemState kItemFree{0, kSentNot};
inline constexpr ItemState kItemReserved{1, kSentNot};
inline constexpr ItemState kItemWriting{1, kSentWriting};
inline constexpr ItemState kItemSent{1, kSentYes};
inline constexpr ItemState kItemCollecting{1, kSentCollecting};
inline constexpr ItemState kItemCollected{1, kSentCollected};

// An item's state with its generation.  The generation goes up by one each
// time the item is released, so that a reservation is a token: (index,
// generation) names one reservation, and a sender whose item was taken back
// and reserved again by another no longer holds it.
struct ItemWord {
    ItemState state;
    std::uint16_t generation = 0;
    friend bool operator==(ItemWord, ItemWord) = default;
};

} // namespace convtaux
