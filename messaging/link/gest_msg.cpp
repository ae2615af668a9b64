/*
 * Implements one end of a shared-block link, with all state in impl_ and the server and task list
 * taken from a LinkEnvironment. The receiver (mode 1) locks the block's name and either adopts a
 * dead receiver's block that still holds records or creates a new one. It then registers the block
 * with the server and posts its handle and kind to other threads. The emitter (mode 0) takes that
 * message in PMsgHandler and maps the block by the name and size the server reports. Between
 * FGetBuffer and FSend it fills a private area, and FSend passes that area to the block and posts
 * 1134.
 */
#include "messaging/link/gest_msg.h"

#include "diagnostics/task_list.h"
#include "messaging/link/link_module.h"
#include <convtaux/message_handler.h>
#include "platform/posix/shared_memory.h"
#include "platform/posix/thread_messages.h"
#include "platform/qt/thread_queue_watch.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <span>

namespace convtaux {
namespace {

// Keeps the first kShortStringCapacity bytes; shorter text comes back whole.
std::string Cut255(std::string_view text)
{
    return std::string(text.substr(0, std::min(text.size(), kShortStringCapacity)));
}

// True when the block holds records for the receiver (sent, or being
// written to its log), whose items it frees once they are in its log.
bool HoldsRecordsForTheReceiver(const TOBuffer &buffer)
{
    // Only Sent and Collecting count: those are the items the receiver will free, so only then is
    // waiting in FGetBuffer worth it.
    for (std::uint16_t id = 0; id < buffer.StateItemCount(); ++id)
        if (const ItemState state = buffer.ItemStateOf(id); state == kItemSent || state == kItemCollecting)
            return true;
    return false;
}

} // namespace

// Default construction uses the link module's environment; the other constructor takes any
// environment that supplies the server and task list.
TCGestMsg::TCGestMsg() : TCGestMsg(LinkModuleEnvironment()) {}

TCGestMsg::TCGestMsg(LinkEnvironment &environment) : impl_(std::make_unique<Impl>(environment))
{
    // Both flags start false, so PInitMsg runs its set-up and FGetBuffer hands out no reservation
    // yet.
    impl_->Initialised_ = false;
    impl_->Reserved_ = false;
}

TCGestMsg::~TCGestMsg()
{
    // The name stays held until ReleaseBlockName or the end of the process.
    impl_->blockLock_.Release();
}

// The handler runs when FCreateMap adopts a dead receiver's block; with none set, TakeOverName
// never adopts and makes a new block instead.
void TCGestMsg::SetAbandonedBlockHandler(std::function<void(TOBuffer &)> handler)
{
    impl_->onAbandonedBlock_ = std::move(handler);
}

void TCGestMsg::SetName(std::string_view name)
{
    impl_->name_ = name;
}

const std::string &TCGestMsg::Name() const
{
    return impl_->name_;
}

const std::string &TCGestMsg::MapError() const
{
    return impl_->mapError_;
}

// Read-only access to the Impl state, one getter per field.
std::uint16_t TCGestMsg::ItemCount_() const noexcept { return impl_->ItemCount_; }
std::uint8_t TCGestMsg::Mode_() const noexcept { return impl_->Mode_; }
bool TCGestMsg::Linked_() const noexcept { return impl_->Linked_; }
std::uint16_t TCGestMsg::RecSize_() const noexcept { return impl_->RecSize_; }
std::uint8_t TCGestMsg::Kind_() const noexcept { return impl_->Kind_; }
std::int32_t TCGestMsg::Handle_() const noexcept { return impl_->Handle_; }
const std::uint8_t *TCGestMsg::PtView_() const noexcept { return impl_->PtView_; }
std::uint32_t TCGestMsg::PeerThread_() const noexcept { return impl_->PeerThread_; }
const std::string &TCGestMsg::TaskName_() const noexcept { return impl_->TaskName_; }
std::uint16_t TCGestMsg::ItemId_() const noexcept { return impl_->ItemId_; }
const std::uint8_t *TCGestMsg::PtReserved_() const noexcept { return impl_->PtReserved_; }
const std::uint8_t *TCGestMsg::PtPrivate_() const noexcept { return impl_->PtPrivate_; }
bool TCGestMsg::Initialised_() const noexcept { return impl_->Initialised_; }
bool TCGestMsg::Reserved_() const noexcept { return impl_->Reserved_; }
const TOBuffer &TCGestMsg::Buffer_() const noexcept { return impl_->Buffer_; }

// The map name is cut again because the task name, already cut, plus the component name can exceed
// the cap.
std::string TCGestMsg::MapName() const
{
    return Cut255(impl_->TaskName_ + impl_->name_);
}

void TCGestMsg::PInitMsg(std::uint8_t enabled, std::uint8_t traceAll, std::uint8_t err2File,
                         std::uint8_t mode, std::uint16_t count, std::string_view name)
{
    // Set-up runs once per object; a second call, even with another mode or count, changes
    // nothing.
    if (impl_->Initialised_)
        return;
    impl_->Initialised_ = true;
    impl_->Mode_ = mode;
    impl_->Linked_ = false;
    impl_->ItemCount_ = count;
    // Record size and kind come from the virtual FRecSize and FMsgKind, so a subclass fixes them;
    // called from a TCGestMsg constructor, these would give the base values.
    impl_->RecSize_ = FRecSize();
    impl_->Kind_ = FMsgKind();
    impl_->PtReserved_ = nullptr;
    impl_->ItemId_ = 0;
    impl_->TaskName_ = Cut255(name);
    // Two record-sized areas: the private one FGetBuffer returns while unlinked, and the fill area
    // an emitter writes before FSend passes it to the block.
    impl_->privateArea_ = std::make_unique<std::uint8_t[]>(impl_->RecSize_);
    impl_->PtPrivate_ = impl_->privateArea_.get();
    impl_->fillArea_ = std::make_unique<std::uint8_t[]>(impl_->RecSize_);
    // Every area handed out must hold a whole record, whatever a block says.
    TOBuffer::Impl::SetMinItemBytes(impl_->Buffer_, impl_->RecSize_);

    TPError *scratch = nullptr;
    // Mode 1 lays out a shared buffer, then creates and announces the block; mode 0 only prepares
    // the buffer and waits for PMsgHandler; any other mode does not call Pinit.
    if (impl_->Mode_ == 1) {
        impl_->Buffer_.Pinit(enabled, traceAll, err2File, impl_->ItemCount_, impl_->RecSize_, bmShared, scratch);
        // The handle is posted only when a block was mapped, so no emitter is told of a block that
        // failed.
        if (FCreateMap())
            PBroadcast(impl_->Handle_);
    } else if (impl_->Mode_ == 0) {
        impl_->Buffer_.Pinit(enabled, traceAll, err2File, impl_->ItemCount_, impl_->RecSize_, bmNone, scratch);
    }
}

bool TCGestMsg::FCreateMap()
{
    const std::string mapName = MapName();
    // The size the buffer needs for ItemCount_ records of RecSize_; a value of 0 or less asks for
    // a mapping of 0 bytes.
    const std::int32_t wanted = impl_->Buffer_.TotalSize();
    platform::SharedMemoryHandle mapping;
    bool adopted = false;
    const bool made = impl_->TakeOverName(mapName, wanted > 0 ? static_cast<std::size_t>(wanted) : 0, impl_->RecSize_,
                                          mapping, adopted);
    // A block taken over keeps its own size.
    const std::size_t size = made ? mapping.size : 0;
    // The server gets the size actually taken, since an adopted block keeps its own and emitters
    // map what the server reports; when nothing was made, `wanted` is registered.
    const std::int32_t totalSize = made ? static_cast<std::int32_t>(size) : wanted;

    const QString serverName = QString::fromLatin1(mapName.data(), static_cast<qsizetype>(mapName.size()));
    // Registration happens before mapping and even when no block was made; a later failure clears
    // Handle_ but does not undo the registration.
    impl_->Handle_ = impl_->environment_.Server().Call("FNewFMapHandle", {serverName, totalSize}).toInt();

    // The handle is closed whether or not mapping worked; a view, once made, is used after this
    // without the handle.
    auto view = made ? platform::MapSharedMemoryView(mapping, size) : platform::SysResult<void *>(nullptr);
    platform::CloseSharedMemory(mapping);
    if (made && view) {
        impl_->PtView_ = static_cast<std::uint8_t *>(*view);
        impl_->viewSize_ = size;
        // An adopted block is joined as it stands, records kept, and passed to the abandoned-block
        // handler; a new one is laid out by FAlloc.
        if (adopted) {
            impl_->Buffer_.FSubscribe(impl_->PtView_, size);
            impl_->onAbandonedBlock_(impl_->Buffer_);
        } else {
            impl_->Buffer_.FAlloc(impl_->PtView_);
        }
        return true;
    }
    // Only a failed map sets mapError_ here; a failed take-over has set it already.
    if (made)
        impl_->mapError_ = view.error().Describe();
    // Handle_ 0 marks that no block is registered for this object to announce.
    impl_->Handle_ = 0;
    return false;
}

namespace {

// True when the block of `handle` is a block of items of at least `recSize`
// bytes that still holds records no receiver has freed; `blockSize` then
// receives the bytes it takes (its TotalSize, within the file).
bool HoldsRecordsToCollect(const platform::SharedMemoryHandle &handle, std::uint16_t recSize,
                           std::size_t &blockSize)
{
    // Maps the whole file, by handle.size, to inspect it through a temporary TOBuffer, and unmaps
    // it afterwards whatever the result.
    auto view = platform::MapSharedMemoryView(handle, handle.size);
    if (!view)
        return false;
    TOBuffer block;
    TOBuffer::Impl::SetMinItemBytes(block, recSize);
    bool holds = false;
    // The block counts only if it subscribes with Code 0, holds items of at least recSize bytes
    // and gives a positive TotalSize; otherwise it is treated as holding nothing and gets
    // replaced.
    if (block.FSubscribe(*view, handle.size)->Code == 0 && block.BuffSize() >= recSize && block.TotalSize() > 0) {
        // TotalSize is capped at the file size: a block claiming 70,000 bytes in a 65,699-byte
        // file counts as 65,699.
        blockSize = std::min(handle.size, static_cast<std::size_t>(block.TotalSize()));
        for (std::uint16_t id = 0; id < block.StateItemCount() && !holds; ++id) {
            const ItemState state = block.ItemStateOf(id);
            // Unlike the check before FGetBuffer's wait, Collected counts here as well, since
            // those items are not yet freed.
            holds = state == kItemSent || state == kItemCollecting || state == kItemCollected;
        }
    }
    platform::UnmapSharedMemoryView(*view, handle.size);
    return holds;
}

} // namespace

bool TCGestMsg::Impl::TakeOverName(const std::string &mapName, std::size_t size, std::uint16_t recSize,
                                   platform::SharedMemoryHandle &block, bool &adopted)
{
    // The name lock is taken once per object and kept across calls; EBUSY means another process
    // holds it, reported as a live receiver.
    if (!blockLock_) {
        auto lock = platform::LockSharedMemoryName(mapName);
        if (!lock) {
            mapError_ = lock.error().code == EBUSY ? "a live receiver holds the name " + mapName
                                                   : lock.error().Describe();
            return false;
        }
        blockLock_ = std::move(*lock);
    }
    auto old = platform::OpenSharedMemory(mapName, 0);
    if (!old && old.error().code == ENOSPC) {
        // Its records stay for a receiver that finds room.
        mapError_ = old.error().Describe();
        return false;
    }
    // A dead receiver's block that still holds records stays where it is,
    // records and all: they leave it only once they are in a log.
    std::size_t oldSize = 0;
    // Adoption needs an old block, a handler to pass it to and records still to collect;
    // block.size then becomes the block's own size within the file, not `size`.
    if (old && onAbandonedBlock_ && HoldsRecordsToCollect(*old, recSize, oldSize)) {
        block = std::move(*old);
        block.size = oldSize;
        adopted = true;
        return true;
    }
    // Any other old block, empty or unusable, is closed, and a new one of `size` bytes is created
    // under the name.
    if (old)
        platform::CloseSharedMemory(*old);
    auto made = platform::CreateFreshSharedMemory(mapName, size);
    if (!made) {
        mapError_ = made.error().Describe();
        return false;
    }
    block = std::move(*made);
    return true;
}

void TCGestMsg::ReleaseBlockName()
{
    // Only an object that holds the name lock gives it up; the lock is handed over to the release
    // call.
    if (!impl_->blockLock_)
        return;
    platform::ReleaseSharedMemoryName(MapName(), std::move(impl_->blockLock_));
}

std::size_t TCGestMsg::SweepLongReservations(std::uint8_t sweeps)
{
    std::size_t released = 0;
    const std::uint16_t count = impl_->Buffer_.StateItemCount();
    // All kMaxItems slots are walked; slots past StateItemCount read as an empty word, so their
    // counters fall back to 0.
    for (std::uint16_t i = 0; i < kMaxItems; ++i) {
        const ItemWord word = i < count ? impl_->Buffer_.ItemWordOf(i) : ItemWord{};
        // The same reservation each time: one released and reserved again
        // between two sweeps has a new generation and starts counting anew.
        const bool sameReservation = word.state == kItemReserved && word == impl_->sweptWords_[i];
        impl_->sweptWords_[i] = word;
        // Each slot counts the sweeps that saw the same reservation. With sweeps = 3, an item
        // reserved before sweep 1 and unchanged reaches 1, 2, then 3 and is released at the third
        // sweep.
        impl_->reservedSweeps_[i] = word.state != kItemReserved ? 0 : sameReservation ? impl_->reservedSweeps_[i] + 1 : 1;
        if (impl_->reservedSweeps_[i] < sweeps)
            continue;
        impl_->reservedSweeps_[i] = 0;
        // The release names the generation seen in this sweep, so a reservation made since then is
        // left alone; the true or false result adds one or nothing.
        released += impl_->Buffer_.ChangeItemState(ItemToken{i, word.generation}, kItemReserved, kItemFree);
    }
    return released;
}

void TCGestMsg::StartOwnerDuties(std::uint32_t wParam, std::uint32_t ownThread)
{
    // Needs a Qt application for the watcher and timer, and runs once: a later broadcast adds no
    // second watcher.
    if (QCoreApplication::instance() == nullptr || impl_->queueWatcher_)
        return;
    // Each new thread queue the watcher reports, except the receiver's own, gets the same link
    // message the broadcast sent, so programs started later still link.
    impl_->queueWatcher_ = std::make_unique<platform::ThreadQueueWatcher>([wParam, ownThread](platform::ThreadId tid) {
        if (tid != ownThread)
            platform::PostThreadMessage(tid, {kLinkMessage, wParam, ownThread});
    });
    impl_->sweepTimer_ = std::make_unique<QTimer>();
    // Once every 1000 ms, reservations held across several sweeps are given back.
    QObject::connect(impl_->sweepTimer_.get(), &QTimer::timeout, [this] { SweepLongReservations(); });
    impl_->sweepTimer_->start(1000);
}

void TCGestMsg::PBroadcast(std::int32_t handle)
{
    TCTaskList *const tasks = impl_->environment_.Tasks();
    // Without a task list nothing is posted, and StartOwnerDuties is not reached either.
    if (tasks == nullptr)
        return;
    tasks->PListTask();
    tasks->PSetTaskName_(impl_->TaskName_);
    const platform::ThreadId ownThread = platform::ApplicationThreadId();
    // The handle's low 16 bits go above the kind: handle 3 with kind 2 gives 0x00030002. lParam
    // carries the receiver's thread, which emitters post items to.
    const std::uint32_t wParam = ((static_cast<std::uint32_t>(handle) & 0xFFFFu) << 16) | impl_->Kind_;
    const TaskNameList *list = tasks->FGetTaskNameList_();
    // Names and thread IDs are walked in step, up to the shorter of the two lists.
    const std::size_t count = list ? std::min(list->size(), tasks->ThreadIds_().size()) : 0;
    for (std::size_t i = 0; i < count; ++i)
        platform::PostThreadMessage(tasks->ThreadIds_()[i], {kLinkMessage, wParam, ownThread});
    // More programs than the table holds: the ones it left out are told too.
    if (list != nullptr && tasks->ProcOverflow_()) {
        // Threads already posted to are skipped, so this call does not post to them a second time.
        const auto listed = std::span(tasks->ThreadIds_()).first(count);
        for (const platform::ThreadId tid : platform::LiveThreadQueues())
            if (std::find(listed.begin(), listed.end(), tid) == listed.end())
                platform::PostThreadMessage(tid, {kLinkMessage, wParam, ownThread});
    }
    StartOwnerDuties(wParam, ownThread);
}

bool TCGestMsg::PeerIsGone() const
{
    // The receiver counts as gone once its thread queue, as given in the last link message, is no
    // longer live.
    return !platform::ThreadQueueIsLive(impl_->PeerThread_);
}

void TCGestMsg::DropLink()
{
    // A pending reservation is given back first, while the block is still mapped.
    if (impl_->Reserved_)
        impl_->Buffer_.ChangeItemState(*impl_->reservation_, kItemReserved, kItemFree);
    impl_->Reserved_ = false;
    impl_->reservation_.reset();   // it named an item of the block let go
    impl_->Linked_ = false;
    impl_->toPeer_.Forget();
    platform::UnmapSharedMemoryView(impl_->emitterView_, impl_->viewSize_);
    impl_->emitterView_ = nullptr;
    TOBuffer::Impl::Detach(impl_->Buffer_);   // nothing may reach the unmapped view
}

void TCGestMsg::PMsgHandler(platform::ThreadMessage &message, bool &handled)
{
    // A receiver takes no link messages: it only shows the text and leaves `handled` as it was.
    if (impl_->Mode_ != 0) {
        platform::ShowMessage(kWrongHandlerText);
        return;
    }
    // Only link messages of this object's kind are taken, read from the low 16 bits as PBroadcast
    // packs them.
    if (message.message != kLinkMessage || (message.wParam & 0xFFFFu) != impl_->Kind_)
        return;
    // Linked to a live receiver: later link messages are ignored.
    if (impl_->Linked_ && !PeerIsGone())
        return;
    // A link whose receiver is gone is dropped, so a restarted receiver's message links anew.
    if (impl_->Linked_)
        DropLink();
    // The message is consumed even if the mapping below fails.
    handled = true;
    // The handle comes from the high 16 bits and the receiver's thread from lParam.
    impl_->Handle_ = static_cast<std::int32_t>(message.wParam >> 16);
    impl_->PeerThread_ = message.lParam;
    impl_->environment_.RetryServerIfEmpty();   // the announcer's server is on the bus by now
    // The running server only: one that the bus would start now does not know
    // the announcer's handle, and would take the dead one's place.
    platform::AutomationObject &server = impl_->environment_.Server();
    const QByteArray name = server.CallRunning("FReadFMapName", {impl_->Handle_}).toString().toLatin1();
    const int size = server.CallRunning("FReadFMapSize", {impl_->Handle_}).toInt();

    // A size of 0 or less from the server becomes 0, which also rules out the nameless block
    // below.
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    auto mapping = platform::OpenSharedMemory(std::string_view(name.constData(), name.size()), bytes);
    if (!mapping && mapping.error().code == ENOENT && bytes > 0)
        mapping = platform::UnnamedSharedMemory(bytes);   // gone: zero-filled, nameless
    auto view = mapping ? platform::MapSharedMemoryView(*mapping, bytes)
                        : platform::SysResult<void *>(mapping.error());
    if (mapping)
        platform::CloseSharedMemory(*mapping);
    // On failure the object stays unlinked, but Handle_ and PeerThread_ already hold the new
    // values.
    if (!view) {
        platform::ShowMessage(kLinkFailText);
        return;
    }
    impl_->emitterView_ = *view;
    impl_->viewSize_ = bytes;
    // Joins the block and counts itself as a subscriber before marking the link live.
    impl_->Buffer_.FSubscribe(*view, bytes);
    impl_->Buffer_.FAddSubscriber();
    impl_->Linked_ = true;
}

std::uint8_t *TCGestMsg::FGetBuffer()
{
    // Unlinked, the caller still gets a writable record-sized area, but FSend refuses while
    // unlinked, so nothing is sent from it.
    if (!impl_->Linked_) {
        platform::ShowMessage(kNotLinkedText);
        return impl_->PtPrivate_;
    }
    // A second call before FSend returns the same area, not a second item.
    if (impl_->Reserved_)
        return impl_->PtReserved_;
    std::uint8_t *address = nullptr;
    impl_->ItemId_ = impl_->Buffer_.FGetItem(address);
    // When every taken item is merely reserved by emitters, there is no wait and the call fails at
    // once.
    if (address == nullptr && HoldsRecordsForTheReceiver(impl_->Buffer_))
        address = impl_->fullBlockWait_.Await(
            [this] {
                std::uint8_t *freed = nullptr;
                // Each try sets ItemId_, so it names the item actually taken.
                impl_->ItemId_ = impl_->Buffer_.FGetItem(freed);
                return freed;
            },
            [this] { return PeerIsGone(); });
    if (address == nullptr) {
        platform::ShowMessage(kNoRoomText);
        return nullptr;
    }
    impl_->Reserved_ = true;
    // The token pairs item and generation, so later state changes cannot touch a reuse of the same
    // item; the caller writes into fillArea_, which FSend passes on.
    impl_->reservation_ = ItemToken{impl_->ItemId_, impl_->Buffer_.ReservedGeneration_()};
    impl_->PtReserved_ = impl_->fillArea_.get();
    return impl_->PtReserved_;
}

bool TCGestMsg::FStartReceiver()
{
    // Asks for the server to be started when the bus can start it; a bus error counts as not
    // started.
    try {
        return impl_->environment_.Server().StartIfActivatable();
    } catch (const platform::AutomationError &) {
        return false;
    }
}

bool TCGestMsg::FSend()
{
    if (!impl_->Linked_) {
        platform::ShowMessage(kNotLinkedText);
        return false;
    }
    // Without a new reservation, the last one again, which FSendItemFrom
    // refuses (before any, an index no block has).
    const ItemToken token = impl_->reservation_.value_or(ItemToken{kMaxItems, 0});
    // The fill area and record size go to the reserved item; Code 0 means the item is now Sent.
    if (impl_->Buffer_.FSendItemFrom(token, impl_->fillArea_.get(), impl_->RecSize_)->Code == 0) {
        impl_->Reserved_ = false;
        // The item message carries the item index in wParam and the kind in lParam.
        if (impl_->toPeer_.Post(impl_->PeerThread_, {kItemMessage, impl_->ItemId_, impl_->Kind_}))
            return true;
        // The receiver cannot be told (gone, or its queue is full): take the
        // item back, unless a receiver has collected it meanwhile.
        const bool takenBack = impl_->Buffer_.ChangeItemState(token, kItemSent, kItemFree);
        // Only a gone receiver drops the link; a full queue keeps it for later sends.
        if (PeerIsGone())
            DropLink();
        // Success when the item could not be taken back, meaning a receiver already moved it out
        // of Sent.
        return !takenBack;
    }
    platform::ShowMessage(kSendFailedText);
    // A refused send ends the reservation too, so the next FGetBuffer reserves again.
    impl_->Reserved_ = false;
    return false;
}

} // namespace convtaux
