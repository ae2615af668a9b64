#pragma once
// The slot buffer is public: <convtaux/slot_buffer.h>.  Here, the texts its
// reporting operations write into CallPath.

#include <convtaux/slot_buffer.h>

#include "messaging/slot_buffer/global_mem.h"
#include "messaging/slot_buffer/global_mem_codec.h"

namespace convtaux {

// Texts written into CallPath by the reporting operations.
inline constexpr const char *kPinitPrototype =
    "Pinit ( _BuffNumber , _BuffSize : UWord ; __Share : TOBufferMode ;  VAR PErr : TPError; Err2File : B";
inline constexpr const char *kFAllocPrototype = "$TOBuffer.FAlloc ( Pt : Pointer ) : TPError;$";
inline constexpr const char *kFSubscribePrototype = "$TOBuffer.FSubscribe ( Pt : Pointer ) : TPError;$";
inline constexpr const char *kPDoneVirtPrototype = "$TOBuffer.PDoneVirt$";
inline constexpr const char *kFRestorBootStatePrototype = "$TOBuffer.FRestorBootState : TPError$";
inline constexpr const char *kFSendItemPrototype = "$TOBuffer.FSendItem ( Id : UWord ) : TPError;$";
inline constexpr const char *kFKillItemPrototype = "$TOBuffer.FKillItem ( Id : UWord ) : TPError;$";

} // namespace convtaux
