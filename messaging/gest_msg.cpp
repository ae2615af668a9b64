/*
 * Runs one end of a shared-memory message link. PInitMsg sets up the slot buffer once. In mode 1
 * it creates a named block, registers it with the map server and posts the block's handle to the
 * threads of the tasks listed under its task name. In mode 0, PMsgHandler answers that post: it
 * turns the handle into a name and size, maps the block and subscribes. After that, FGetBuffer
 * reserves one slot, and FSend passes the slot's id to the thread that sent the post.
 */
#include "messaging/gest_msg.h"

#include "diagnostics/task_list.h"
#include "messaging/link_module.h"
#include "platform/message_box.h"
#include "platform/shared_memory.h"
#include "platform/thread_messages.h"

#include <algorithm>

namespace convtaux {
namespace {

constexpr std::size_t kShortStringCapacity = 255;

std::string Cut255(std::string_view text)
{
    return std::string(text.substr(0, std::min(text.size(), kShortStringCapacity)));
}

} // namespace

TCGestMsg::TCGestMsg(QObject *owner) : QObject(owner)
{
    _Initialised = false;
    _Reserved = false;
}

TCGestMsg::~TCGestMsg() = default;

std::string TCGestMsg::MapName() const
{
    // The task name is followed by the object's name in Latin-1 and the result is cut to 255
    // bytes; the same string is the name registered with the map server.
    return Cut255(_TaskName + objectName().toLatin1().toStdString());
}

void TCGestMsg::PInitMsg(std::uint8_t enabled, std::uint8_t traceAll, std::uint8_t err2File,
                         std::uint8_t mode, std::uint16_t count, std::string_view name)
{
    // A second call returns at once, so the buffer and the private area are set up only once per
    // object.
    if (_Initialised)
        return;
    _Initialised = true;
    _Mode = mode;
    _Linked = false;
    _ItemCount = count;
    _RecSize = FRecSize();
    _Kind = FMsgKind();
    _PtReserved = nullptr;
    _ItemId = 0;
    _TaskName = Cut255(name);
    // FGetBuffer hands out this one-record area while the link is not made.
    privateArea_ = std::make_unique<std::uint8_t[]>(_RecSize);
    _PtPrivate = privateArea_.get();
    // Every area handed out must hold a whole record, whatever a block says.
    _Buffer._MinItemBytes = _RecSize;

    TPError *scratch = nullptr;
    // A mode other than 0 or 1 sets the fields above but never calls Pinit.
    if (_Mode == 1) {
        _Buffer.Pinit(enabled, traceAll, err2File, _ItemCount, _RecSize, bmShared, scratch);
        if (FCreateMap())
            PBroadcast(_Handle);
    } else if (_Mode == 0) {
        _Buffer.Pinit(enabled, traceAll, err2File, _ItemCount, _RecSize, bmNone, scratch);
    }
}

bool TCGestMsg::FCreateMap()
{
    const std::string mapName = MapName();
    const std::int32_t totalSize = _Buffer.TotalSize;
    const std::size_t size = totalSize > 0 ? static_cast<std::size_t>(totalSize) : 0;
    auto mapping = platform::CreateSharedMemory(mapName, size);

    // The handle is taken before the view is mapped and is reset to 0 when mapping fails;
    // PBroadcast runs only after a successful mapping.
    _Handle = VGMapServ.Call("FNewFMapHandle", {QString::fromLatin1(mapName.data(),
                                                                   static_cast<qsizetype>(mapName.size())),
                                                totalSize})
                  .toInt();

    auto view = mapping ? platform::MapSharedMemoryView(*mapping, size)
                        : platform::SysResult<void *>(mapping.error());
    if (view) {
        _PtView = static_cast<std::uint8_t *>(*view);
        _ViewSize = size;
        _Buffer.FAlloc(_PtView);
        return true;
    }
    _Handle = 0;
    return false;
}

void TCGestMsg::PBroadcast(std::int32_t handle)
{
    if (VGLinkTask == nullptr)
        return;
    VGLinkTask->PListTask();
    VGLinkTask->_PSetTaskName(_TaskName);
    const platform::ThreadId ownThread = platform::ApplicationThreadId();
    // The low 16 bits of the handle go above the message kind: handle 1 with kind 7 gives
    // 0x00010007.
    const std::uint32_t wParam = ((static_cast<std::uint32_t>(handle) & 0xFFFFu) << 16) | _Kind;
    const TaskNameList *list = VGLinkTask->_FGetTaskNameList();
    // At most as many threads get the post as both the name list and the thread-id table hold.
    const std::size_t count = list ? std::min(list->size(), VGLinkTask->_ThreadIds.size()) : 0;
    for (std::size_t i = 0; i < count; ++i)
        platform::PostThreadMessage(VGLinkTask->_ThreadIds[i], {kLinkMessage, wParam, ownThread});
}

void TCGestMsg::PMsgHandler(platform::ThreadMessage &message, bool &handled)
{
    if (_Mode != 0) {
        platform::ShowMessage(kWrongHandlerText);
        return;
    }
    // Only a link message whose low 16 bits equal this object's kind is taken, and only the first
    // one; once linked, later posts are left unhandled.
    if (message.message != kLinkMessage || (message.wParam & 0xFFFFu) != _Kind || _Linked)
        return;
    handled = true;
    // The handle comes from the high 16 bits, and the peer is the application thread that posted.
    _Handle = static_cast<std::int32_t>(message.wParam >> 16);
    _PeerThread = message.lParam;
    const QByteArray name = VGMapServ.Call("FReadFMapName", {_Handle}).toString().toLatin1();
    const int size = VGMapServ.Call("FReadFMapSize", {_Handle}).toInt();

    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    auto mapping = platform::CreateSharedMemory(std::string_view(name.constData(), name.size()), bytes);
    auto view = mapping ? platform::MapSharedMemoryView(*mapping, bytes)
                        : platform::SysResult<void *>(mapping.error());
    if (!view) {
        platform::ShowMessage(kLinkFailText);
        return;
    }
    _ViewSize = bytes;
    _Buffer.FSubscribe(*view, bytes);
    _Buffer.FAddSubscriber();
    _Linked = true;
}

std::uint8_t *TCGestMsg::FGetBuffer()
{
    if (!_Linked) {
        platform::ShowMessage(kNotLinkedText);
        return _PtPrivate;
    }
    // While a slot is reserved and not yet sent, every call returns that same slot.
    if (_Reserved)
        return _PtReserved;
    std::uint8_t *address = nullptr;
    _ItemId = _Buffer.FGetItem(address);
    if (address == nullptr) {
        platform::ShowMessage(kNoRoomText);
        return nullptr;
    }
    _Reserved = true;
    _PtReserved = address;
    return address;
}

bool TCGestMsg::FSend()
{
    if (!_Linked) {
        platform::ShowMessage(kNotLinkedText);
        return false;
    }
    // A Code of 0 in FSendItem's record means the item was sent. The reservation is dropped on
    // either outcome, so the next FGetBuffer takes a new slot.
    if (_Buffer.FSendItem(_ItemId)->Code == 0) {
        platform::PostThreadMessage(_PeerThread, {kItemMessage, _ItemId, _Kind});
        _Reserved = false;
        return true;
    }
    platform::ShowMessage(kSendFailedText);
    _Reserved = false;
    return false;
}

} // namespace convtaux
