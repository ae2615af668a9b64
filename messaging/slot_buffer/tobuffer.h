#pragma once
// The slot buffer is public: <convtaux/slot_buffer.h>.  Here, the library's
// way to what only it writes (TOBuffer::Impl), and the texts the reporting
// operations write into CallPath.
//
//   TOBuffer::Impl::SetMinItemBytes(buffer, 720);   // whole records only
//   TOBuffer::Impl::Detach(buffer);                 // its view is unmapped

#include <convtaux/slot_buffer.h>

#include <convtaux/slot_block.h>
#include "messaging/slot_buffer/global_mem_codec.h"

namespace convtaux {

struct TOBuffer::Impl {
    // The status record, to write.
    static TPError &Err(TOBuffer &buffer) noexcept { return buffer.err_; }
    // The block, to write into; nullptr when there is none.
    static std::uint8_t *Block(const TOBuffer &buffer) noexcept { return buffer.ptGlobalMem_; }
    // Bytes of the block that may be touched from there on.
    static std::size_t BlockExtent(const TOBuffer &buffer) noexcept { return buffer.blockExtent_; }
    // Bytes every item's data area must offer before it is handed out (at
    // least BuffSize(); a link raises it to its record size).
    static std::size_t MinItemBytes(const TOBuffer &buffer) noexcept { return buffer.minItemBytes_; }
    static void SetMinItemBytes(TOBuffer &buffer, std::size_t bytes) noexcept { buffer.minItemBytes_ = bytes; }
    // Lets the block go without touching it: nothing may reach it any more
    // (its view was unmapped).
    static void Detach(TOBuffer &buffer) noexcept
    {
        buffer.ptGlobalMem_ = nullptr;
        buffer.blockExtent_ = 0;
    }
};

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
