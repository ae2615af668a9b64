#pragma once
// The link is public: <convtaux/message_link.h>.  Here, its working state,
// and how it behaves inside.  The library and its tests reach that state
// through TCGestMsg::Impl::Of(link):
//
//   TCGestMsg::Impl &state = TCGestMsg::Impl::Of(receiver);
//   BlockView block(state.PtView_, state.viewSize_);
//
// A link reaches the message server and the task list only through the
// LinkEnvironment it is given (link_environment.h); by default the link
// module's, VGMapServ and VGLinkTask, as they are at each use.  Messages to
// the user go through platform::ShowMessage with the texts below.  Errors of
// the server calls (platform::AutomationError) are not caught here.
//
// On a real machine, where ends die and start again:
// - A receiver holds its block's name (platform::LockSharedMemoryName) for
//   its life.  A block found under the name with nobody holding it was left
//   by a receiver that died.  While it holds records (items sent, or taken
//   and not freed) and an abandoned-block handler is set
//   (SetAbandonedBlockHandler), the new receiver keeps that block, at its
//   own size, and hands it to the handler once it is attached: the records
//   leave the block only when a log has them.  Otherwise a new block
//   replaces it.  While a live receiver holds the name, another one of that
//   name gets no block.
// - When the task list is full (more than 30 programs with a queue), the
//   announcement also goes to the queues the list left out.
// - While it lives, a receiver (in a program with a Qt event loop) sends its
//   1124 to every thread-message queue that appears after its announcement,
//   and releases items that stay reserved and unsent for seconds: their
//   emitter has died between FGetBuffer and FSend.
// - FSend whose 1134 cannot be posted takes its item back and returns false,
//   unless a new receiver has collected it meanwhile (then true).  When the
//   receiver is gone, the emitter also drops its link; a 1124 of its kind
//   then links it again, as does one that comes while linked to a receiver
//   that is gone.  Its old view is unmapped.
// - An emitter that found no server at start-up (VGMapServ empty) tries once
//   more to find it when a 1124 of its kind comes, then links as usual.  It
//   asks the running server only (CallRunning): a 1124 of a server that died
//   meanwhile leaves it unlinked and has the bus start no other server.
// - An emitter told a name that no longer exists maps nameless zero-filled
//   memory instead, so it leaves nothing behind.
// - A reservation is a token (item and generation, <convtaux/slot_block.h>): a
//   sender fills an area of its own and FSend copies it in only while it
//   still holds its item.  One that stalled longer than the owner waits for
//   (SweepLongReservations) finds its item taken back, maybe reserved by
//   another sender: FSend then returns false, its record goes to its log
//   file and the other sender's record is untouched.
// - FGetBuffer that finds every item taken while the block holds records
//   for the receiver waits a little for one to come free
//   (full_block_wait.h), never for a receiver that is gone.

#include <convtaux/message_link.h>

#include "messaging/link/full_block_wait.h"
#include "messaging/link/link_environment.h"
#include "messaging/slot_buffer/tobuffer.h"
#include "platform/qt/application_messages.h"
#include "platform/posix/shared_memory.h"
#include "platform/posix/thread_messages.h"
#include "platform/qt/thread_queue_watch.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace convtaux {

inline constexpr const char *kWrongHandlerText = "Mauvais handler cet objet est recepteur !";
inline constexpr const char *kLinkFailText = " Link Fail !!! ";
inline constexpr const char *kNotLinkedText = "Emetteur non linké !";
inline constexpr const char *kNoRoomText = " plus de place dans le buffer !!! ";
inline constexpr const char *kSendFailedText = "PB _Buffer.FSendItem ! SOFT PAS TERMINE ! ";

struct TCGestMsg::Impl {
    explicit Impl(LinkEnvironment &environment) : environment_(environment) {}

    static Impl &Of(TCGestMsg &link) noexcept { return *link.impl_; }
    static const Impl &Of(const TCGestMsg &link) noexcept { return *link.impl_; }

    // Takes the name for this receiver's life and opens its block: the
    // block a dead receiver left under it when that still holds records (of
    // items of at least `recSize` bytes) and a handler collects them
    // (`adopted`), else a new one of `size` bytes.
    bool TakeOverName(const std::string &mapName, std::size_t size, std::uint16_t recSize,
                      platform::SharedMemoryHandle &block, bool &adopted);

    // The component's fields, read through its accessors; only the link
    // writes them.
    std::uint16_t ItemCount_ = 0;
    std::uint8_t Mode_ = 0;
    bool Linked_ = false;
    std::uint16_t RecSize_ = 0;
    std::uint8_t Kind_ = 0;
    std::int32_t Handle_ = 0;
    std::uint8_t *PtView_ = nullptr;
    std::uint32_t PeerThread_ = 0;
    std::string TaskName_;   // at most 255 bytes
    std::uint16_t ItemId_ = 0;
    std::uint8_t *PtReserved_ = nullptr;
    std::uint8_t *PtPrivate_ = nullptr;
    bool Initialised_ = false;
    bool Reserved_ = false;
    TOBuffer Buffer_;

    LinkEnvironment &environment_;
    std::string name_;
    std::unique_ptr<std::uint8_t[]> privateArea_;
    std::unique_ptr<std::uint8_t[]> fillArea_;   // what FGetBuffer hands out while linked
    std::optional<ItemToken> reservation_;   // the last one
    FullBlockWait fullBlockWait_;
    std::function<void(TOBuffer &)> onAbandonedBlock_;
    std::string mapError_;
    platform::UniqueFd blockLock_;
    platform::ThreadMessagePoster toPeer_;   // the receiver's queue, kept open
    std::unique_ptr<platform::ThreadQueueWatcher> queueWatcher_;
    std::unique_ptr<QTimer> sweepTimer_;
    // Per item, the reservation the sweep last saw and how often in a row.
    std::array<ItemWord, kMaxItems> sweptWords_{};
    std::array<std::uint8_t, kMaxItems> reservedSweeps_{};
    void *emitterView_ = nullptr;
    // Bytes mapped at PtView_ (receiver) or at the emitter's view.
    std::size_t viewSize_ = 0;
};

} // namespace convtaux
