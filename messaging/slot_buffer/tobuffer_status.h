#pragma once
// Outcomes TOBuffer's reporting operations leave besides success, by routine.
// The order in which a routine tests them is in tobuffer.cpp.

#include <convtaux/status_code.h>

namespace convtaux::tobuffer_status {

// Pinit
inline constexpr StatusOutcome kTooManyItems{StatusCode::InvalidArgument, 4};        // > 1100 items
inline constexpr StatusOutcome kSharedBlockTooLarge{StatusCode::CreationFailed, 1};  // > 65535 bytes
inline constexpr StatusOutcome kHeapNotAllocated{StatusCode::CreationFailed, 3};     // header or an item

// FAlloc
inline constexpr StatusOutcome kAllocOnHeapBuffer{StatusCode::InvalidArgument, 3};

// FAlloc, FSubscribe: the given address is null.
inline constexpr StatusOutcome kNoAddress{StatusCode::MissingPointer, 5};

// FSubscribe
inline constexpr StatusOutcome kBadMarker{StatusCode::InvalidArgument, 10};     // marker not A5 hex
inline constexpr StatusOutcome kBlockTooLarge{StatusCode::InvalidArgument, 11}; // items or bytes

// FSendItem, FKillItem
inline constexpr StatusOutcome kItemOutOfRange{StatusCode::InvalidArgument, 8};
inline constexpr StatusOutcome kItemNotReserved{StatusCode::InvalidArgument, 5};

// FSendItem
inline constexpr StatusOutcome kItemAlreadySent{StatusCode::InvalidArgument, 6};
inline constexpr StatusOutcome kItemWithoutData{StatusCode::MissingPointer, 5};

// FRestorBootState: the object has no block; ErrText "_PtGlobalMem".
inline constexpr StatusOutcome kNoBlock{StatusCode::CreationFailed, 2};

// PDoneVirt: releasing the block failed; ErrText "TGlobalMem".  A success
// report follows.
inline constexpr StatusOutcome kBlockNotReleased{StatusCode::CreationFailed, 4};

} // namespace convtaux::tobuffer_status
