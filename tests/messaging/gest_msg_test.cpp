/*
 * Drives TCErrorMsg in two roles. As a receiver it creates a named shared block and registers it
 * with the fake map server. As an emitter it links to that block when given a link message, then
 * reserves, fills and sends records through it. Every LinkTest runs with a runtime directory, this
 * thread's own opened queue to catch posted messages, the fake server as VGMapServ, a message
 * handler that keeps every shown text in shown_, and an empty task list in VGLinkTask. The usual
 * order is receiver, emitter PInitMsg, link message to PMsgHandler, then FGetBuffer before FSend.
 * The status dispatch tests route FSetError through an emitter installed as the current error
 * report link, with the log file as the fallback.
 */
#include "messaging/link/error_msg.h"

#include "diagnostics/log_file.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/slot_buffer/global_mem_codec.h"
#include "messaging/link/link_module.h"
#include "messaging/slot_buffer/tobuffer_status.h"
#include <convtaux/message_handler.h>
#include "platform/posix/shared_memory.h"
#include "platform/posix/thread_messages.h"
#include "tests/messaging/fake_map_server.h"
#include "tests/messaging/gest_msg_test_peer.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/opened_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace convtaux {
namespace {

using Outcome = std::pair<int, int>;
// Pairs a record's Code and SubCode so a test compares an outcome in one EXPECT_EQ.
Outcome OutcomeOf(const TPError &e) { return {e.Code, e.SubCode}; }
// Turns a tobuffer_status constant into the same pair, its code passed through CodeByte, so it
// compares directly with OutcomeOf.
constexpr Outcome Of(StatusOutcome outcome) { return {CodeByte(outcome.code), outcome.subCode}; }

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before each test body, ahead of any TCErrorMsg the test creates.
        InitSharedBufferModule();
        // The global list is swapped rather than changed, and TearDown puts the saved pointer back
        // so later tests see the original.
        previousTasks_ = VGLinkTask;
        VGLinkTask = &emptyTasks_;   // never initialised: hands out no list
    }
    void TearDown() override
    {
        // Restored before the mappings go. Every name UniqueName handed out reaches
        // RemoveSharedMemory, including names a test removed itself and names that never got a
        // mapping.
        VGLinkTask = previousTasks_;
        for (const std::string &name : maps_)
            platform::RemoveSharedMemory(name);
    }

    std::string UniqueName(const char *what)
    {
        // Joins the prefix, the process id, an underscore and the count of names so far, e.g.
        // link_test_1234_0 then link_test_1234_1. Parallel test processes and several receivers in
        // one test therefore never share a name.
        std::string name = std::string(what) + std::to_string(::getpid()) + "_" + std::to_string(maps_.size());
        // Recorded at once, so TearDown removes the mapping even when an assertion ends the test
        // early.
        maps_.push_back(name);
        return name;
    }

    // A receiver of error records with `count` items, named uniquely.
    void StartReceiver(TCErrorMsg &receiver, std::uint16_t count)
    {
        // The fourth argument is 1 here and 0 in every emitter's PInitMsg below, which is what
        // separates the two roles in these tests.
        receiver.PInitMsg(0, 0, 1, 1, count, UniqueName("link_test_"));
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on
        // after a failed start.
        ASSERT_NE(receiver.PtView_(), nullptr);
    }
    // The link message the receiver would post to us.
    static platform::ThreadMessage LinkMessage(std::int32_t handle, std::uint8_t kind,
                                               platform::ThreadId peer = platform::CurrentThreadId())
    {
        // The handle goes in the upper 16 bits and the kind in the lower ones: handle 1 and kind 2
        // give 0x00010002. The peer becomes the emitter's PeerThread_, where item messages are
        // posted.
        return {kLinkMessage, (static_cast<std::uint32_t>(handle) << 16) | kind, peer};
    }
    std::vector<platform::ThreadMessage> Drain()
    {
        // Empties this thread's queue, so a later Drain sees only newer posts.
        std::vector<platform::ThreadMessage> got;
        ownQueue_.Drain([&](const platform::ThreadMessage &m) { got.push_back(m); });
        return got;
    }

    // Members are built in declaration order and destroyed in reverse: the fake server is restored
    // before the queue closes and the runtime directory goes.
    testing::ScopedRuntimeDir runtime_;
    // The queue of the current thread, so posts to CurrentThreadId succeed and can be drained. It
    // also makes a link message's default peer count as a live receiver.
    platform::ThreadMessageQueue ownQueue_ = test::OpenedQueue();
    // Handles it gives out start at 1 and rise by one per registration.
    testing::FakeMapServer server_;
    std::vector<std::string> shown_;
    // Answers Ok to each shown message and keeps its text, so tests assert the exact sequence of
    // complaints.
    platform::ScopedMessageHandler messages_{[this](const platform::MessageRequest &r) {
        shown_.push_back(r.text);
        return platform::MessageAnswer::Ok;
    }};
    // Default-constructed and never given FInit, so a starting receiver announces its block to
    // nobody.
    TCTaskList emptyTasks_;
    TCTaskList *previousTasks_ = nullptr;
    std::vector<std::string> maps_;
};

TEST_F(LinkTest, ReceiverCreatesRegistersAndLaysOutItsMapping)
{
    TCErrorMsg receiver;
    receiver.SetName("Link");
    // The object name is set before PInitMsg, and the map name becomes the task name with that
    // object name appended.
    StartReceiver(receiver, 78);
    EXPECT_EQ(receiver.MapName(), maps_.back() + "Link");
    // The first registration with a fresh fake server gets handle 1.
    EXPECT_EQ(receiver.Handle_(), 1);
    EXPECT_EQ(receiver.RecSize_(), 720);
    EXPECT_EQ(receiver.Kind_(), 2);
    ASSERT_EQ(server_.entries_.size(), 1u);
    EXPECT_EQ(server_.entries_[1].first.toStdString(), maps_.back() + "Link");
    // The size registered for 78 items. The 79-item test expects 65699, which is 720 more: one
    // record per extra item.
    EXPECT_EQ(server_.entries_[1].second, 64979);
    BlockView block = TCGestMsgTestPeer::Block(receiver);
    EXPECT_EQ(block.Marker(), kBlockMarker);
    EXPECT_EQ(block.BuffNumber(), 78);
    EXPECT_TRUE(Drain().empty());   // an empty task list: nobody to tell
    EXPECT_TRUE(shown_.empty());
    // Removed here because TearDown only knows the name without the Link suffix.
    platform::RemoveSharedMemory(receiver.MapName());
}

TEST_F(LinkTest, SecondPInitMsgChangesNothing)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 10);
    const std::uint8_t *view = receiver.PtView_();
    // Every argument differs from the first call, yet the item count, task name and view stay as
    // they were, and no second registration reaches the server.
    receiver.PInitMsg(1, 1, 0, 0, 50, "other");
    EXPECT_EQ(receiver.Mode_(), 1);
    EXPECT_EQ(receiver.ItemCount_(), 10);
    EXPECT_EQ(receiver.TaskName_(), maps_.back());
    EXPECT_EQ(receiver.PtView_(), view);
    EXPECT_EQ(server_.registrations, 1);
}

TEST_F(LinkTest, EmitterLinksSendsAndTheReceiverFindsTheRecord)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 78);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    EXPECT_FALSE(emitter.Linked_());

    // Peer 4242 is only stored as PeerThread_. It is replaced below before anything is posted.
    auto link = LinkMessage(receiver.Handle_(), 2, 4242);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_TRUE(handled);
    ASSERT_TRUE(emitter.Linked_());
    EXPECT_EQ(emitter.PeerThread_(), 4242u);
    // Linking to a proper block leaves the emitter's outcome at (0, 0), unlike the bad-marker and
    // too-large cases below.
    EXPECT_EQ(OutcomeOf(emitter.Buffer_().Err()), Outcome(0, 0));
    // The linked emitter counts as one subscriber in the receiver's block.
    EXPECT_EQ(TCGestMsgTestPeer::Block(receiver).Subscribers(), 1);

    TCGestMsgTestPeer::State(emitter).PeerThread_ = platform::CurrentThreadId();   // so that we see the item message
    std::uint8_t *slot = emitter.FGetBuffer();
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, receiver.PtView_() + 8818);   // the emitter's own view...
    std::vector<std::uint8_t> record(720);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i * 7);
    std::memcpy(slot, record.data(), 720);
    EXPECT_TRUE(emitter.FSend());

    const auto posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    // One post per send, message 1134, with wParam 0 matching item 0 read below.
    EXPECT_EQ(posted[0].message, 1134u);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 2u);
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    ASSERT_TRUE(receiver.Buffer_().ReadItem(0, desc, data));   // ...the same bytes
    // Used and Sent are both 1: the item is marked sent, not merely reserved.
    EXPECT_EQ(desc.Used, 1);
    EXPECT_EQ(desc.Sent, 1);
    EXPECT_EQ(std::memcmp(data, record.data(), 720), 0);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LinkTest, OtherMessagesAreIgnoredAndLeftUnhandled)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 5);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");

    // Link kinds 0 and 3, an item message, and the message number after the link one: none of them
    // is handled or links the emitter.
    for (platform::ThreadMessage m : {LinkMessage(receiver.Handle_(), 0), LinkMessage(receiver.Handle_(), 3),
                                      platform::ThreadMessage{kItemMessage, (1u << 16) | 2, 0},
                                      platform::ThreadMessage{kLinkMessage + 1, (1u << 16) | 2, 0}}) {
        bool handled = false;
        emitter.PMsgHandler(m, handled);
        EXPECT_FALSE(handled) << m.message << " " << m.wParam;
        EXPECT_FALSE(emitter.Linked_());
    }

    auto link = LinkMessage(receiver.Handle_(), 2);   // from a receiver whose queue lives
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_TRUE(emitter.Linked_());
    // A second link message, even a valid one, is ignored.
    const int other = server_.Register(QString::fromStdString(receiver.MapName()), 64979);
    auto second = LinkMessage(other, 2, 99);
    handled = false;
    emitter.PMsgHandler(second, handled);
    EXPECT_FALSE(handled);
    // The handle and peer still come from the first link: an emitter whose receiver's queue lives
    // keeps its link.
    EXPECT_EQ(emitter.Handle_(), receiver.Handle_());
    EXPECT_EQ(emitter.PeerThread_(), platform::CurrentThreadId());
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LinkTest, ReservationAndSendingEdgeCases)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_TRUE(emitter.Linked_());
    BlockView block = TCGestMsgTestPeer::Block(receiver);

    // FGetBuffer twice: the same item, reserved once.
    std::uint8_t *first = emitter.FGetBuffer();
    // While an item is reserved, a second FGetBuffer returns the same area and the block's used
    // count stays 1.
    EXPECT_EQ(emitter.FGetBuffer(), first);
    EXPECT_EQ(block.UsedItems(), 1);

    // FSend twice: the second is refused and posts nothing.
    EXPECT_TRUE(emitter.FSend());
    // After the first FSend nothing is reserved, so the second fails, shows one text and posts
    // nothing more.
    EXPECT_FALSE(emitter.FSend());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "PB _Buffer.FSendItem ! SOFT PAS TERMINE ! ");
    EXPECT_EQ(Drain().size(), 1u);
    EXPECT_FALSE(emitter.Reserved_());

    // Two more items, then the table is full.
    ASSERT_NE(emitter.FGetBuffer(), nullptr);
    EXPECT_TRUE(emitter.FSend());
    ASSERT_NE(emitter.FGetBuffer(), nullptr);
    EXPECT_TRUE(emitter.FSend());
    // Three items are sent and none collected, so the fourth reservation finds no room. It returns
    // null, shows the text checked next and leaves nothing reserved.
    EXPECT_EQ(emitter.FGetBuffer(), nullptr);
    EXPECT_EQ(shown_.back(), " plus de place dans le buffer !!! ");
    EXPECT_FALSE(emitter.Reserved_());

    // The receiver releases one: it is taken again.
    TCGestMsgTestPeer::State(receiver).Buffer_.FKillItem(1);
    // Once the receiver frees item 1 through its own buffer, the next reservation gets exactly
    // that item.
    EXPECT_NE(emitter.FGetBuffer(), nullptr);
    EXPECT_EQ(emitter.ItemId_(), 1);
}

TEST_F(LinkTest, UnlinkedEmitterShowsItsMessageAndUsesThePrivateArea)
{
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    std::uint8_t *area = emitter.FGetBuffer();
    // An unlinked emitter is handed its private area instead of a block item, and FGetBuffer shows
    // its complaint once.
    EXPECT_EQ(area, emitter.PtPrivate_());
    ASSERT_NE(area, nullptr);
    std::memset(area, 0, 720);   // a whole record fits
    // FSend still fails and shows the same text a second time.
    EXPECT_FALSE(emitter.FSend());
    EXPECT_EQ(shown_, (std::vector<std::string>{"Emetteur non linké !", "Emetteur non linké !"}));
}

TEST_F(LinkTest, ReceiverHandlerComplainsWhateverTheMessage)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    // The message number does not matter: whatever reaches a receiver's handler is left unhandled
    // and shows one complaint.
    for (std::uint32_t number : {1124u, 1u}) {
        platform::ThreadMessage m{number, (1u << 16) | 2, 0};
        bool handled = false;
        receiver.PMsgHandler(m, handled);
        EXPECT_FALSE(handled);
    }
    EXPECT_EQ(shown_, (std::vector<std::string>{"Mauvais handler cet objet est recepteur !",
                                                "Mauvais handler cet objet est recepteur !"}));
}

TEST_F(LinkTest, MappingGoneGivesAZeroFilledBlockAndNoRoom)
{
    const std::string gone = UniqueName("gone_");
    // The name is registered with the server but never created as shared memory, so the emitter
    // looks up a name with nothing behind it.
    const int handle = server_.Register(QString::fromStdString(gone), 64979);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(handle, 2);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    // The link is accepted and kBadMarker is recorded as the emitter's outcome, unlike an unknown
    // handle, which is refused.
    EXPECT_TRUE(handled);
    EXPECT_TRUE(emitter.Linked_());
    EXPECT_EQ(OutcomeOf(emitter.Buffer_().Err()), Of(tobuffer_status::kBadMarker));
    // With a bad marker no item can be reserved: each call returns null and shows the no-room text
    // once, two texts for two calls.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(emitter.FGetBuffer(), nullptr);
    EXPECT_EQ(shown_, (std::vector<std::string>{" plus de place dans le buffer !!! ",
                                                " plus de place dans le buffer !!! "}));
    // The zero-filled block has no name: the emitter leaves nothing behind.
    auto path = platform::SharedMemoryPath(gone);
    // SharedMemoryPath yields a path for the name even though no block was ever created there.
    ASSERT_TRUE(path);
    EXPECT_FALSE(std::filesystem::exists(*path));
}

TEST_F(LinkTest, FailedViewShowsLinkFailAndALaterLinkMessageIsTried)
{
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto unknown = LinkMessage(77, 2);   // the server knows no such handle: "" and 0
    bool handled = false;
    emitter.PMsgHandler(unknown, handled);
    EXPECT_TRUE(handled);
    // The empty name and size 0 from the server fail the view. The message is handled but the
    // emitter stays unlinked, with one link-failure text.
    EXPECT_FALSE(emitter.Linked_());
    EXPECT_EQ(shown_, std::vector<std::string>{" Link Fail !!! "});

    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    auto link = LinkMessage(receiver.Handle_(), 2);
    // handled is not reset; the test checks only that an earlier failed attempt does not block a
    // later valid link.
    emitter.PMsgHandler(link, handled);
    EXPECT_TRUE(emitter.Linked_());
}

TEST_F(LinkTest, SeventyNineItemReceiverStillLaysOutAndEmittersLinkAllTheSame)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 79);
    EXPECT_EQ(OutcomeOf(receiver.Buffer_().Err()), Outcome(0, 0));   // FAlloc's outcome
    // 79 items register 65699, which is 720 above the 78-item 64979, and the file has exactly that
    // size.
    EXPECT_EQ(server_.entries_[receiver.Handle_()].second, 65699);
    auto path = platform::SharedMemoryPath(receiver.MapName());
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::file_size(*path), 65699u);
    BlockView block = TCGestMsgTestPeer::Block(receiver);
    EXPECT_EQ(block.Marker(), kBlockMarker);
    EXPECT_EQ(block.BuffNumber(), 79);

    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    EXPECT_TRUE(emitter.Linked_());
    // The emitter still links but records kBlockTooLarge, and reserving works all the same.
    EXPECT_EQ(OutcomeOf(emitter.Buffer_().Err()), Of(tobuffer_status::kBlockTooLarge));
    EXPECT_NE(emitter.FGetBuffer(), nullptr);
}

TEST_F(LinkTest, ReceiverPinitRefusalOf79ItemsIsInItsRecord)
{
    testing::ScopedTempFolder folder;
    TCErrorMsg receiver;
    // With first argument 1 and 79 items, the refusal becomes one 720-byte record in the log file
    // named from the receiver's buffer error record.
    receiver.PInitMsg(1, 0, 1, 1, 79, UniqueName("link79_"));
    const std::string log = LogFileName(receiver.Buffer_().Err());
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::file_size(log), 720u);   // the (8, 1) of Pinit
}

TEST_F(LinkTest, ServerErrorsAreLetThrough)
{
    platform::AutomationObject saved = VGMapServ;
    // An empty automation object: the receiver's registration and the emitter's lookup both throw
    // AutomationError out of the call instead of showing a message.
    VGMapServ = {};
    TCErrorMsg receiver;
    EXPECT_THROW(receiver.PInitMsg(0, 0, 1, 1, 3, UniqueName("noserver_")), platform::AutomationError);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(1, 2);
    bool handled = false;
    EXPECT_THROW(emitter.PMsgHandler(link, handled), platform::AutomationError);
    // Restored by hand before the fixture's FakeMapServer destructor puts back its own previous
    // object.
    VGMapServ = saved;
}

TEST_F(LinkTest, StatusDispatchSendsThroughTheLinkedLinkAndFallsBackToTheLog)
{
    testing::ScopedTempFolder folder;
    TCErrorMsg receiver;
    // With a single item, the first record fills the block and the second cannot be reserved.
    StartReceiver(receiver, 1);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    // The current link is saved and restored around the dispatch so other tests keep theirs.
    ErrorReportLink *previous = CurrentErrorReportLink();
    SetCurrentErrorReportLink(&emitter);

    TPError rec{};
    PInitModuleErr(rec, "", "U_TEST");
    // With Err2File 0 the first record goes through the link and not to the file. The log then
    // holds only the second record, 720 bytes.
    rec.Err2File = 0;
    FSetError(0, rec, 10, "first", 8);
    FSetError(0, rec, 10, "second", 8);   // no room left: goes to the log file
    SetCurrentErrorReportLink(previous);

    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    ASSERT_TRUE(receiver.Buffer_().ReadItem(0, desc, data));
    EXPECT_EQ(desc.Sent, 1);
    TPError sent{};
    // The item's 720 bytes are the whole TPError as FSetError filled it.
    std::memcpy(&sent, data, 720);
    EXPECT_EQ(sent.ErrText.View(), "first");
    EXPECT_EQ(sent.Code, 10);
    EXPECT_EQ(std::filesystem::file_size(LogFileName(rec)), 720u);
    EXPECT_EQ(shown_, std::vector<std::string>{" plus de place dans le buffer !!! "});
}

TEST_F(LinkTest, HookGoesInOnlyWhenTheSwitchAllowsIt)
{
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    ErrorReportLink *previousLink = CurrentErrorReportLink();
    SetCurrentErrorReportLink(&emitter);
    const bool previousSwitch = VGMsgHook;
    // Setting an empty hook returns the one installed before. The saved hook goes back at the end.
    auto previousHook = platform::SetApplicationMessageHook({});

    VGMsgHook = false;
    PSetMsgHook();
    // With the switch off PSetMsgHook installs nothing, so the swap returns an empty hook.
    EXPECT_FALSE(platform::SetApplicationMessageHook({}));
    VGMsgHook = true;
    PSetMsgHook();
    auto installed = platform::SetApplicationMessageHook({});
    ASSERT_TRUE(installed);
    TCErrorMsg receiver;
    StartReceiver(receiver, 2);
    auto link = LinkMessage(receiver.Handle_(), 2);
    bool handled = false;
    // The installed hook passes a link message to the current error report link, which links the
    // emitter.
    installed(link, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(emitter.IsLinked());

    platform::SetApplicationMessageHook(std::move(previousHook));
    VGMsgHook = previousSwitch;
    SetCurrentErrorReportLink(previousLink);
}

// Thread ids above the kernel's pid_max: never a real thread.
constexpr platform::ThreadId kGoneThread = 4'000'000'011u;
// A second id outside real threads, for a queue this process opens and fills.
constexpr platform::ThreadId kBusyThread = 4'000'000'012u;

// A snapshot source that lists the given processes and threads.
class ListedTasks : public platform::TaskSnapshotSource {
public:
    // Each snapshot lists the configured threads and processes; the argument is not used.
    std::unique_ptr<platform::TaskSnapshot> Take(std::uint32_t) override
    {
        return std::make_unique<platform::FixedTaskSnapshot>(threads, processes);
    }
    std::vector<platform::ThreadEntry> threads;
    std::vector<platform::ProcessEntry> processes;
};

TEST_F(LinkTest, AnnouncementReachesEveryProgramWhenTheTaskTableIsFull)
{
    ListedTasks source;
    std::vector<std::unique_ptr<platform::ThreadMessageQueue>> programs;
    // 32 live queues, each the single thread of its own listed process, enough to overflow the
    // task table.
    for (std::uint32_t i = 0; i < 32; ++i) {
        const platform::ThreadId tid = 4'000'000'100u + i;
        programs.push_back(std::make_unique<platform::ThreadMessageQueue>(test::OpenedQueue(tid)));
        source.threads.push_back(platform::MakeThreadEntry(tid, tid));
        source.processes.push_back(platform::MakeProcessEntry(tid, "program"));
    }
    // Built from the listed source and given FInit, unlike the fixture's empty list.
    TCTaskList tasks(TaskListEnvironment{&source, {}, {}});
    tasks.FInit(0, 0, 1);
    VGLinkTask = &tasks;
    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    // Put back right after PInitMsg, so only the receiver's announcement uses this list.
    VGLinkTask = &emptyTasks_;
    EXPECT_TRUE(tasks.ProcOverflow_());
    for (auto &program : programs) {
        std::vector<platform::ThreadMessage> got;
        program->Drain([&](const platform::ThreadMessage &m) { got.push_back(m); });
        ASSERT_EQ(got.size(), 1u) << program->Owner();   // once each, the 31st and 32nd too
        EXPECT_EQ(got[0].message, kLinkMessage);
        EXPECT_EQ(got[0].wParam, (static_cast<std::uint32_t>(receiver.Handle_()) << 16) | 2);
    }
    EXPECT_EQ(Drain().size(), 1u);   // this thread's queue is not in the table: told as well
}

TEST_F(LinkTest, FailedPostTakesTheItemBackAndTheRecordGoesToTheLogFile)
{
    testing::ScopedTempFolder folder;
    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2, kGoneThread);   // its receiver has died since
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_TRUE(emitter.Linked_());
    ErrorReportLink *previous = CurrentErrorReportLink();
    SetCurrentErrorReportLink(&emitter);

    TPError rec{};
    PInitModuleErr(rec, "", "U_TEST");
    rec.Err2File = 0;
    // Nothing receives at the peer thread, so the post fails. The record is not lost: it is
    // written to the log file.
    FSetError(0, rec, 10, "orphan", 8);
    SetCurrentErrorReportLink(previous);

    EXPECT_EQ(std::filesystem::file_size(LogFileName(rec)), 720u);   // not lost
    // The reservation is undone: state (0, 0), no used items, and the emitter drops its link.
    EXPECT_EQ(receiver.Buffer_().ItemStateOf(0), (ItemState{0, 0}));    // nor left in the block
    EXPECT_EQ(TCGestMsgTestPeer::Block(receiver).UsedItems(), 0);
    EXPECT_FALSE(emitter.Linked_());   // its receiver is gone
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LinkTest, FullReceiverQueueFailsTheSendButKeepsTheLink)
{
    const auto busy = platform::ThreadMessageQueue::Open(kBusyThread);
    ASSERT_TRUE(busy) << busy.error().Describe();
    // Posts until the queue refuses more, so that thread still counts as alive but cannot take
    // another message.
    while (platform::PostThreadMessage(kBusyThread, {1, 0, 0})) {
    }
    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2, kBusyThread);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_NE(emitter.FGetBuffer(), nullptr);
    // The post fails, so FSend fails and the item goes back to free, yet the link remains.
    EXPECT_FALSE(emitter.FSend());
    EXPECT_EQ(receiver.Buffer_().ItemStateOf(0), (ItemState{0, 0}));
    EXPECT_TRUE(emitter.Linked_());   // the receiver lives: later records may pass
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LinkTest, LinkedEmitterRelinksOnlyWhenItsReceiverIsGone)
{
    // A live queue for kGoneThread until the reset below; it stands for the first receiver.
    auto dying = std::make_unique<platform::ThreadMessageQueue>(test::OpenedQueue(kGoneThread));
    TCErrorMsg first;
    StartReceiver(first, 3);
    TCErrorMsg second;
    StartReceiver(second, 3);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(first.Handle_(), 2, kGoneThread);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_TRUE(emitter.Linked_());
    ASSERT_NE(emitter.FGetBuffer(), nullptr);   // reserved in the first block

    auto relink = LinkMessage(second.Handle_(), 2);
    handled = false;
    emitter.PMsgHandler(relink, handled);   // the first receiver still lives
    EXPECT_FALSE(handled);
    EXPECT_EQ(emitter.Handle_(), first.Handle_());

    dying.reset();   // the first receiver's queue goes
    // The same relink message once the first receiver's queue is gone is handled. The first
    // block's reservation is returned and the emitter switches blocks.
    emitter.PMsgHandler(relink, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(emitter.Linked_());
    EXPECT_EQ(emitter.Handle_(), second.Handle_());
    EXPECT_EQ(first.Buffer_().ItemStateOf(0), (ItemState{0, 0}));   // its reservation went back
    std::uint8_t *slot = emitter.FGetBuffer();
    ASSERT_NE(slot, nullptr);
    std::memset(slot, 7, 720);
    EXPECT_TRUE(emitter.FSend());
    // The record is sent in the second block: state (1, 1).
    EXPECT_EQ(second.Buffer_().ItemStateOf(0), (ItemState{1, 1}));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LinkTest, SecondReceiverOfANameALiveReceiverHoldsGetsNoBlock)
{
    TCErrorMsg first;
    StartReceiver(first, 3);
    TCErrorMsg second;
    // The same task name as a first receiver that still lives gives no view and handle 0, and
    // MapError names the reason.
    second.PInitMsg(0, 0, 1, 1, 3, first.TaskName_());
    EXPECT_EQ(second.PtView_(), nullptr);
    EXPECT_EQ(second.Handle_(), 0);
    EXPECT_NE(second.MapError().find("live receiver"), std::string::npos) << second.MapError();
    EXPECT_EQ(TCGestMsgTestPeer::Block(first).Marker(), kBlockMarker);   // untouched
}

TEST_F(LinkTest, ReservationsLeftForSecondsAreReleasedByTheOwner)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 3);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2);
    bool handled = false;
    emitter.PMsgHandler(link, handled);
    ASSERT_NE(emitter.FGetBuffer(), nullptr);   // item 0, then sent
    ASSERT_TRUE(emitter.FSend());
    ASSERT_NE(emitter.FGetBuffer(), nullptr);   // item 1, reserved and never sent

    // Every sweep before the kSweepsBeforeRelease-th leaves the reservation alone. With a count of
    // 3, sweeps 1 and 2 return 0 and the third releases one item.
    for (int sweep = 1; sweep < TCGestMsg::kSweepsBeforeRelease; ++sweep)
        EXPECT_EQ(receiver.SweepLongReservations(), 0u) << sweep;
    EXPECT_EQ(receiver.SweepLongReservations(), 1u);
    EXPECT_EQ(receiver.Buffer_().ItemStateOf(1), (ItemState{0, 0}));
    EXPECT_EQ(receiver.Buffer_().ItemStateOf(0), (ItemState{1, 1}));   // sent items wait for the receiver
    EXPECT_EQ(TCGestMsgTestPeer::Block(receiver).UsedItems(), 1);

    // Its emitter was alive after all: marking the released item fails.
    EXPECT_FALSE(emitter.FSend());
    // Only one complaint: the release shows nothing, and the refused FSend shows the text.
    EXPECT_EQ(shown_, std::vector<std::string>{"PB _Buffer.FSendItem ! SOFT PAS TERMINE ! "});
}

// Stands in front of a sender's link and stalls it where a real sender may
// stall for longer than the owner waits: after its item was reserved, before
// its record is copied (the status dispatch copies it into GetBuffer's area).
class StallingLink : public ErrorReportLink {
public:
    // Holds a reference to the wrapped link, which must outlive the wrapper.
    StallingLink(ErrorReportLink &link, std::function<void()> stall) : link_(link), stall_(std::move(stall)) {}
    bool IsLinked() const override { return link_.IsLinked(); }
    void *GetBuffer() override
    {
        // The stall runs after the wrapped GetBuffer has reserved and returned the area, and
        // before the caller copies its record in.
        void *area = link_.GetBuffer();
        stall_();
        return area;
    }
    bool Send() override { return link_.Send(); }
    // Left empty, so dispatch through this wrapper installs no hook.
    void InstallMessageHook() override {}

private:
    ErrorReportLink &link_;
    std::function<void()> stall_;
};

// Sender A reserves item 0 and stalls; the owner takes the item back; sender
// B reserves it, fills and sends it; then A goes on.  A no longer holds the
// item: its record goes to its own log file, and B's record stays whole.
TEST_F(LinkTest, StalledSenderNeitherOverwritesNorDoublesAnotherSendersRecord)
{
    testing::ScopedTempFolder folder;
    TCErrorMsg receiver;
    // A one-item block, so A and B compete for item 0.
    StartReceiver(receiver, 1);
    TCErrorMsg a;
    TCErrorMsg b;
    // Both emitters link to the same receiver block.
    for (TCErrorMsg *emitter : {&a, &b}) {
        emitter->PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
        auto link = LinkMessage(receiver.Handle_(), 2);
        bool handled = false;
        emitter->PMsgHandler(link, handled);
        ASSERT_TRUE(emitter->Linked_());
    }
    TPError recordB{};
    PInitModuleErr(recordB, "", "U_SENDER_B");
    recordB.ErrText.Assign("record of B");

    StallingLink stalledA(a, [&] {
        // kSweepsBeforeRelease sweeps in a row take A's reservation back while A is stalled.
        for (int sweep = 0; sweep < TCGestMsg::kSweepsBeforeRelease; ++sweep)
            receiver.SweepLongReservations();
        ASSERT_EQ(receiver.Buffer_().ItemStateOf(0), (ItemState{0, 0})) << "taken back";
        void *slot = b.FGetBuffer();
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(b.ItemId_(), 0);
        // B copies a full TPError into item 0 and sends it while A still holds its area pointer.
        std::memcpy(slot, &recordB, sizeof recordB);
        ASSERT_TRUE(b.FSend());
    });
    ErrorReportLink *previous = CurrentErrorReportLink();
    SetCurrentErrorReportLink(&stalledA);
    TPError recordA{};
    PInitModuleErr(recordA, "", "U_SENDER_A");
    recordA.Err2File = 0;
    // A reserves through the wrapper, stalls, and then its send is refused, so its record falls
    // back to A's log file.
    FSetError(0, recordA, 10, "record of A", 1);
    SetCurrentErrorReportLink(previous);

    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    ASSERT_TRUE(receiver.Buffer_().ReadItem(0, desc, data));
    // Only B's send marked the item: A's late send did not send it a second time.
    EXPECT_EQ(receiver.Buffer_().ItemStateOf(0), (ItemState{1, 1}));
    EXPECT_EQ(std::memcmp(data, &recordB, sizeof recordB), 0) << "B's record was overwritten";
    EXPECT_EQ(std::filesystem::file_size(LogFileName(recordA)), 720u) << "A's record is in its log file";
    EXPECT_EQ(shown_, std::vector<std::string>{"PB _Buffer.FSendItem ! SOFT PAS TERMINE ! "});
}

// The owner takes back one reservation seen in every sweep, not an item
// that different senders reserved again and again between the sweeps, nor
// one whose sender is copying its record in.
TEST_F(LinkTest, OnlyTheSameReservationLeftForSecondsIsTakenBack)
{
    TCErrorMsg receiver;
    StartReceiver(receiver, 2);
    TCErrorMsg emitter;
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    auto link = LinkMessage(receiver.Handle_(), 2);
    bool handled = false;
    emitter.PMsgHandler(link, handled);

    // Twice kSweepsBeforeRelease rounds of reserving item 0, sweeping, sending and collecting.
    // Each sweep sees a reservation, but a fresh one each time, so nothing is taken back.
    for (int sweep = 0; sweep < 2 * TCGestMsg::kSweepsBeforeRelease; ++sweep) {
        ASSERT_NE(emitter.FGetBuffer(), nullptr);
        ASSERT_EQ(emitter.ItemId_(), 0);
        EXPECT_EQ(receiver.SweepLongReservations(), 0u) << sweep;
        ASSERT_TRUE(emitter.FSend());
        Drain();
        // Collected by hand: item 0 goes from (1, 1) back to (0, 0) for the next round.
        ASSERT_TRUE(TCGestMsgTestPeer::State(receiver).Buffer_.ChangeItemState(0, {1, 1}, {0, 0}));   // collected
    }

    BlockView block = TCGestMsgTestPeer::Block(receiver);
    std::uint16_t generation = 0;
    // Item 1 is reserved directly in the block, with its generation returned through the out
    // parameter.
    ASSERT_TRUE(block.TryReserveItem(1, generation));
    // Moved to the state of a sender copying its record in; no number of sweeps may take it back.
    ASSERT_TRUE(block.TryChangeState(1, generation, {1, 0}, {1, kSentWriting}));
    for (int sweep = 0; sweep < 2 * TCGestMsg::kSweepsBeforeRelease; ++sweep)
        EXPECT_EQ(receiver.SweepLongReservations(), 0u) << sweep;
    // Still in that writing state after every sweep.
    EXPECT_EQ(block.LoadState(1), (ItemState{1, kSentWriting}));
}

} // namespace
} // namespace convtaux
