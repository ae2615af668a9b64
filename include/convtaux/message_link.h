#pragma once
// TCGestMsg: one end of a link between processes through a shared block of
// items (<convtaux/slot_buffer.h>) registered with the message server
// (MSG_SERV.EXE).
//
// Receiver (mode 1): PInitMsg creates the named mapping "<task name><Name>",
// registers it with the server, lays the block out in it and announces it
// with thread message 1124 to the programs of the task list.  Emitter (mode
// 0): its PMsgHandler, installed as the application's message hook, takes
// the first 1124 of its kind, asks the server for the mapping's name and
// size, maps it and attaches; from then on each message is FGetBuffer, fill
// the area, FSend (which posts 1134 to the receiver).
//
//   TCErrorMsg link;                          // kind 2, 720-byte items
//   link.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");   // emitter, not yet linked
//   link.InstallMessageHook();                // <convtaux/error_msg.h>
//   ... once linked (Linked_()):
//   if (std::uint8_t *slot = link.FGetBuffer()) { std::memcpy(slot, &rec, 720); link.FSend(); }
//
// A link lives on the thread that runs the program's Qt event loop (the one
// that called StartLibraryModules): every member is called on that thread.
// It reaches the message server and the task list through the library's
// link module unless it is given an environment of the library's own.
// What happens when ends die and start again is described with the
// implementation; in short, a receiver releases items an emitter left
// reserved, and an emitter whose receiver is gone drops its link and links
// again at the next announcement.
//
// Errors: the calls that talk to the message server (a receiver's PInitMsg
// and FCreateMap, PMsgHandler) raise MessageServerError when it cannot be
// reached (<convtaux/message_server_error.h>); any call that allocates may
// raise std::bad_alloc.  Nothing else is thrown.
//
// The component's fields are the library's: callers read them through
// accessors named after them, the names of the link's long-standing
// interface with their trailing underscore (Linked_(), Handle_(),
// Buffer_(), ...), as the task list (<convtaux/task_list.h>) and the slot
// buffer (<convtaux/slot_buffer.h>) do.  Only the link writes them; they
// live in its Impl, whose layout is no part of the ABI.
//
// The kind and the item size come from the class (FMsgKind, FRecSize).  The
// library's links are of its own kinds (TCErrorMsg, <convtaux/error_msg.h>):
// a class of another kind cannot link from outside the library, whose
// message hook and collection of items are not public.

#include <convtaux/export.h>
#include <convtaux/message_server_error.h>
#include <convtaux/slot_buffer.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace convtaux {

namespace platform {
struct ThreadMessage;   // a message of the thread's queue, inside the library
}
class LinkEnvironment;   // inside the library

inline constexpr std::uint32_t kLinkMessage = 1124;   // WM_USER + 100
inline constexpr std::uint32_t kItemMessage = 1134;   // WM_USER + 110

class CONVTAUX_MESSAGING_EXPORT TCGestMsg {
public:
    // Create: the component, not set up, using the link module's server and
    // task list.
    TCGestMsg();
    // Inside the library: the same with the server and task list of
    // `environment`, which must outlive the component.
    CONVTAUX_NO_EXPORT explicit TCGestMsg(LinkEnvironment &environment);
    // Destroy: releases neither the view nor the mapping.
    virtual ~TCGestMsg();
    TCGestMsg(const TCGestMsg &) = delete;
    TCGestMsg &operator=(const TCGestMsg &) = delete;

    virtual std::uint16_t FRecSize() const { return 2000; }
    virtual std::uint8_t FMsgKind() const { return 0; }

    // The component's Name, which ends the map name (Latin-1 bytes).  Set it
    // before PInitMsg.
    void SetName(std::string_view name);
    const std::string &Name() const;

    // Sets the component up once: mode 1 receiver, 0 emitter, other nothing.
    // A receiver registers its block with the message server: throws
    // MessageServerError when that fails (the component stays set up,
    // without a block).
    void PInitMsg(std::uint8_t enabled, std::uint8_t traceAll, std::uint8_t err2File,
                  std::uint8_t mode, std::uint16_t count, std::string_view name);
    // Receiver: creates, registers and lays out the mapping; false without
    // view.  Throws MessageServerError when the server cannot register it.
    bool FCreateMap();
    // Receiver: posts 1124 with `handle` to the listed processes.
    void PBroadcast(std::int32_t handle);
    // Emitter: the application's message hook.  Throws MessageServerError
    // when the server does not answer for the announced block.
    void PMsgHandler(platform::ThreadMessage &message, bool &handled);
    // Emitter: the area to fill for a reserved item, or nullptr when none is
    // free.  The area is the emitter's own (PtReserved_()): FSend copies it
    // into the item, so a sender whose item was taken back meanwhile never
    // writes into another sender's record.
    std::uint8_t *FGetBuffer();
    // Emitter: copies the area into the reserved item, marks it sent and
    // posts 1134; false on failure (also when the item was taken back).
    bool FSend();
    // Emitter waiting for a receiver: when none runs and the session bus can
    // start the message server, asks the bus to start it (it then announces
    // its block to this process).  Returns at once; false when nothing was
    // asked.
    bool FStartReceiver();

    // The map name: TaskName_() followed by Name, cut to 255 bytes.
    std::string MapName() const;

    // Receiver: called with the receiver's own buffer when PInitMsg kept the
    // block that a receiver of the same name left when it died, because it
    // still holds records (attached with FSubscribe, at the block's own
    // size).  Set it before PInitMsg.
    void SetAbandonedBlockHandler(std::function<void(TOBuffer &abandoned)> handler);
    // Receiver: why FCreateMap found no view ("" when it did).
    const std::string &MapError() const;
    // Receiver, at a clean end: removes the block's name and lets it go.
    void ReleaseBlockName();
    // Receiver: releases items left reserved and unsent for `sweeps`
    // consecutive calls; called every second from the event loop.
    std::size_t SweepLongReservations(std::uint8_t sweeps = kSweepsBeforeRelease);
    static constexpr std::uint8_t kSweepsBeforeRelease = 4;

    // Emitter: the receiver it is linked to has no live queue any more.
    bool PeerIsGone() const;

    // The component's state, for callers to read.
    // Items asked for at set-up; a receiver's block gets this many.
    std::uint16_t ItemCount_() const noexcept;
    // 1 receiver, 0 emitter (as given to PInitMsg).
    std::uint8_t Mode_() const noexcept;
    // An emitter has attached to a receiver's block.
    bool Linked_() const noexcept;
    // Size of one item's data (FRecSize at set-up) and the link's kind
    // (FMsgKind at set-up).
    std::uint16_t RecSize_() const noexcept;
    std::uint8_t Kind_() const noexcept;
    // The server's handle of the block: the receiver's, or the one of the
    // link message the emitter took.
    std::int32_t Handle_() const noexcept;
    // Receiver: its view of the block; nullptr without one.
    const std::uint8_t *PtView_() const noexcept;
    // Emitter: the receiver's thread, from the link message.
    std::uint32_t PeerThread_() const noexcept;
    // The name given to PInitMsg, at most 255 bytes.
    const std::string &TaskName_() const noexcept;
    // Emitter: the item last reserved, and the area FGetBuffer handed out
    // for it.
    std::uint16_t ItemId_() const noexcept;
    const std::uint8_t *PtReserved_() const noexcept;
    // The private area of RecSize_() bytes that FGetBuffer hands out while
    // not linked.
    const std::uint8_t *PtPrivate_() const noexcept;
    // PInitMsg has run; an item is reserved and not yet sent.
    bool Initialised_() const noexcept;
    bool Reserved_() const noexcept;
    // The link's buffer (<convtaux/slot_buffer.h>).
    const TOBuffer &Buffer_() const noexcept;

    // The working state and the library's own way to it: defined inside
    // the library, not installed.
    struct CONVTAUX_NO_EXPORT Impl;

private:
    CONVTAUX_NO_EXPORT void StartOwnerDuties(std::uint32_t wParam, std::uint32_t ownThread);
    CONVTAUX_NO_EXPORT void DropLink();

    std::unique_ptr<Impl> impl_;
};

} // namespace convtaux
