#pragma once
// TCGestMsg: one end of a link between processes through a shared block of
// items (TOBuffer) registered with the message server (VGMapServ).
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

#include "messaging/tobuffer.h"
#include "platform/application_messages.h"

#include <QObject>

#include <cstdint>
#include <memory>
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
class TCGestMsg : public QObject {
public:
    // Create: the component with `owner` (may be none), not set up.
    explicit TCGestMsg(QObject *owner = nullptr);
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
    // Emitter: the data area of a reserved item, or nullptr when none is free.
    std::uint8_t *FGetBuffer();
    // Emitter: marks the reserved item sent and posts 1134; false on failure.
    bool FSend();

    // The map name: _TaskName followed by Name, cut to 255 bytes.
    std::string MapName() const;

    std::uint16_t _ItemCount = 0;
    std::uint8_t _Mode = 0;
    bool _Linked = false;
    std::uint16_t _RecSize = 0;
    std::uint8_t _Kind = 0;
    std::int32_t _Handle = 0;
    std::uint8_t *_PtView = nullptr;
    std::uint32_t _PeerThread = 0;
    std::string _TaskName;   // at most 255 bytes
    std::uint16_t _ItemId = 0;
    std::uint8_t *_PtReserved = nullptr;
    std::uint8_t *_PtPrivate = nullptr;
    bool _Initialised = false;
    bool _Reserved = false;
    TOBuffer _Buffer;
    // Bytes mapped at _PtView (receiver) or at the emitter's view.
    std::size_t _ViewSize = 0;

private:
    std::unique_ptr<std::uint8_t[]> privateArea_;
};

} // namespace convtaux
