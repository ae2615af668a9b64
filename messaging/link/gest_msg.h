#pragma once
// TCGestMsg: one end of a link between processes through a shared block of
// items (TOBuffer) registered with the message server (VGMapServ).
//
// A link reaches the message server and the task list only through the
// LinkEnvironment it is given (link_environment.h); by default the link
// module's, VGMapServ and VGLinkTask, as they are at each use.
//
// Receiver (mode 1): PInitMsg creates the named mapping "<task name><Name>",
// registers it with the server (FNewFMapHandle), lays the block out in it and
// announces it with thread message 1124 to the first thread of every listed
// process.  Emitter (mode 0): its PMsgHandler, installed as the application's
// message hook, takes the first 1124 of its kind, asks the server for the
// mapping's name and size, maps it and attaches; from then on each message is
// FGetBuffer, fill the area, FSend (which posts 1134 to the receiver).
//
//   TCErrorMsg link;                          // kind 2, 720-byte items
//   link.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");   // emitter, not yet linked
//   platform::SetApplicationMessageHook(
//       [&](platform::ThreadMessage &m, bool &h) { link.PMsgHandler(m, h); });
//   ... once linked:
//   if (void *slot = link.FGetBuffer()) { std::memcpy(slot, &rec, 720); link.FSend(); }
//
// Messages to the user go through platform::ShowMessage with the texts below.
// Errors of the server calls (platform::AutomationError) are not caught here.
//
// On a real machine, where ends die and start again:
// - A receiver holds its block's name (platform::LockSharedMemoryName) for
//   its life.  A block found under the name with nobody holding it was left
//   by a receiver that died: its sent items go to the abandoned-block handler
//   first (SetAbandonedBlockHandler), then a new block replaces it.  While a
//   live receiver holds the name, another one of that name gets no block.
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
// - A reservation is a token (item and generation, global_mem_codec.h): a
//   sender fills an area of its own and FSend copies it in only while it
//   still holds its item.  One that stalled longer than the owner waits for
//   (SweepLongReservations) finds its item taken back, maybe reserved by
//   another sender: FSend then returns false, its record goes to its log
//   file and the other sender's record is untouched.

#include "messaging/link/link_environment.h"
#include "messaging/slot_buffer/tobuffer.h"
#include "platform/qt/application_messages.h"
#include "platform/posix/shared_memory.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace convtaux {

inline constexpr std::uint32_t kLinkMessage = 1124;   // WM_USER + 100
inline constexpr std::uint32_t kItemMessage = 1134;   // WM_USER + 110

inline constexpr const char *kWrongHandlerText = "Mauvais handler cet objet est recepteur !";
inline constexpr const char *kLinkFailText = " Link Fail !!! ";
inline constexpr const char *kNotLinkedText = "Emetteur non linké !";
inline constexpr const char *kNoRoomText = " plus de place dans le buffer !!! ";
inline constexpr const char *kSendFailedText = "PB _Buffer.FSendItem ! SOFT PAS TERMINE ! ";

// The owner and Name of the component are the QObject's parent and
// objectName (Latin-1 bytes in the map name).
namespace platform {
class ThreadQueueWatcher;
}

class TCGestMsg : public QObject {
public:
    // Create: the component with `owner` (may be none), not set up, using
    // the link module's server and task list.
    explicit TCGestMsg(QObject *owner = nullptr);
    // The same with the server and task list of `environment`, which must
    // outlive the component.
    explicit TCGestMsg(LinkEnvironment &environment, QObject *owner = nullptr);
    // Destroy: releases neither the view nor the mapping.
    ~TCGestMsg() override;

    virtual std::uint16_t FRecSize() const { return 2000; }
    virtual std::uint8_t FMsgKind() const { return 0; }

    // Sets the component up once: mode 1 receiver, 0 emitter, other nothing.
    void PInitMsg(std::uint8_t enabled, std::uint8_t traceAll, std::uint8_t err2File,
                  std::uint8_t mode, std::uint16_t count, std::string_view name);
    // Receiver: creates, registers and lays out the mapping; false without view.
    bool FCreateMap();
    // Receiver: posts 1124 with `handle` to the listed processes.
    void PBroadcast(std::int32_t handle);
    // Emitter: the application's message hook.
    void PMsgHandler(platform::ThreadMessage &message, bool &handled);
    // Emitter: the area to fill for a reserved item, or nullptr when none is
    // free.  The area is the emitter's own (PtReserved_): FSend copies it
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

    // The map name: TaskName_ followed by Name, cut to 255 bytes.
    std::string MapName() const;

    // Receiver: called with the block of a receiver of the same name that
    // died (attached with FSubscribe) before a new block replaces it.  Set it
    // before PInitMsg.
    void SetAbandonedBlockHandler(std::function<void(TOBuffer &abandoned)> handler);
    // Receiver: why FCreateMap found no view ("" when it did).
    const std::string &MapError() const { return mapError_; }
    // Receiver, at a clean end: removes the block's name and lets it go.
    void ReleaseBlockName();
    // Receiver: releases items left reserved and unsent for `sweeps`
    // consecutive calls; called every second from the event loop.
    std::size_t SweepLongReservations(std::uint8_t sweeps = kSweepsBeforeRelease);
    static constexpr std::uint8_t kSweepsBeforeRelease = 4;

    // Emitter: the receiver it is linked to has no live queue any more.
    bool PeerIsGone() const;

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

private:
    friend class TCGestMsgTestPeer;   // tests/messaging/gest_msg_test_peer.h

    bool TakeOverName(const std::string &mapName, std::size_t size, platform::SharedMemoryHandle &fresh);
    void StartOwnerDuties(std::uint32_t wParam, std::uint32_t ownThread);
    void DropLink();

    LinkEnvironment &environment_;
    std::unique_ptr<std::uint8_t[]> privateArea_;
    std::unique_ptr<std::uint8_t[]> fillArea_;   // what FGetBuffer hands out while linked
    std::optional<ItemToken> reservation_;   // the last one
    std::function<void(TOBuffer &)> onAbandonedBlock_;
    std::string mapError_;
    platform::UniqueFd blockLock_;
    std::unique_ptr<platform::ThreadQueueWatcher> queueWatcher_;
    // Per item, the reservation the sweep last saw and how often in a row.
    std::array<ItemWord, kMaxItems> sweptWords_{};
    std::array<std::uint8_t, kMaxItems> reservedSweeps_{};
    void *emitterView_ = nullptr;
    // Bytes mapped at PtView_ (receiver) or at the emitter's view.
    std::size_t viewSize_ = 0;
};

} // namespace convtaux
