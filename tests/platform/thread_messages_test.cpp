/*
 * Tests the POSIX thread message queues. Each queue is a FIFO in a per-user folder:
 * ThreadMessageQueue::Open creates it for one thread id, PostThreadMessage or a
 * ThreadMessagePoster writes to it, and Drain reads it. The fixture holds a ScopedRuntimeDir whose
 * Path() the queue folder is expected to sit under. The tests cover ordering, a full queue that
 * refuses without blocking, removal when the owning object ends, stale, foreign and unsafe queues,
 * the Qt watcher that reports new queues, and the application hook fed from the Qt event loop.
 */
#include "platform/qt/application_messages.h"
#include "platform/posix/thread_messages.h"
#include "platform/qt/thread_queue_watch.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/opened_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

// Ids above the kernel's pid_max never belong to a real thread.
constexpr ThreadId kFakeThread = 4'000'000'001u;
// A second id that no thread has, used for a thread without a queue, or for one whose queue the
// test makes and ends itself.
constexpr ThreadId kMissingThread = 4'000'000'002u;

// Collects every message Drain passes to the callback, in the order given, so that tests can count
// and index them.
std::vector<ThreadMessage> DrainAll(ThreadMessageQueue &queue)
{
    std::vector<ThreadMessage> got;
    queue.Drain([&](const ThreadMessage &m) { got.push_back(m); });
    return got;
}

class ThreadMessagesTest : public ::testing::Test {
protected:
    // The runtime folder under which ThreadQueueFolder is expected to place convtaux-queues; some
    // tests change its mode to check refusals.
    testing::ScopedRuntimeDir runtime_;
};

TEST_F(ThreadMessagesTest, QueueLivesInAPrivateFolderOfTheRuntimeDir)
{
    auto folder = ThreadQueueFolder();
    ASSERT_TRUE(folder) << folder.error().Describe();
    // The folder must be owner-only (0700); lstat is used so that a symlink in its place is
    // examined as itself rather than followed.
    EXPECT_EQ(*folder, runtime_.Path() + "/convtaux-queues");
    struct stat st {};
    ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const auto queue = ThreadMessageQueue::Open(kFakeThread);
    ASSERT_TRUE(queue) << queue.error().Describe();
}

TEST_F(ThreadMessagesTest, BurstOfTenThousandToABusyThreadArrivesInOrder)
{
    auto queue = ThreadMessageQueue::Open(kFakeThread);
    ASSERT_TRUE(queue) << queue.error().Describe();
    // Ten thousand posts with no draining in between make the busy case; each wParam carries its
    // index so that the order can be checked afterwards.
    for (std::uint32_t i = 0; i < 10000; ++i)
        ASSERT_TRUE(PostThreadMessage(kFakeThread, {1134, i, 2})) << i;

    const auto got = DrainAll(*queue);
    ASSERT_EQ(got.size(), 10000u);
    for (std::uint32_t i = 0; i < 10000; ++i) {
        EXPECT_EQ(got[i].message, 1134u);
        // ASSERT stops at the first message that is out of place instead of reporting thousands of
        // mismatches.
        ASSERT_EQ(got[i].wParam, i);
        EXPECT_EQ(got[i].lParam, 2u);
    }
}

TEST_F(ThreadMessagesTest, AMovedQueueStaysUntilItsNewOwnerEnds)
{
    std::unique_ptr<ThreadMessageQueue> owner;
    {
        auto opened = ThreadMessageQueue::Open(kFakeThread);
        ASSERT_TRUE(opened) << opened.error().Describe();
        // The queue moves into a heap object, and the Open result ends at the closing brace; that
        // moved-from object's destructor must not remove the queue.
        owner = std::make_unique<ThreadMessageQueue>(std::move(*opened));
    }   // the object moved from ends here
    EXPECT_EQ(owner->Owner(), kFakeThread);
    ASSERT_TRUE(PostThreadMessage(kFakeThread, {1134, 1, 2}));
    EXPECT_EQ(DrainAll(*owner).size(), 1u);
    // Destroying the new owner removes the queue, so the next post has no reader to reach.
    owner.reset();
    EXPECT_FALSE(PostThreadMessage(kFakeThread, {1134, 2, 2}));   // removed with its owner
}

TEST_F(ThreadMessagesTest, FullQueueFailsThePostWithoutBlocking)
{
    auto queue = ThreadMessageQueue::Open(kFakeThread);
    ASSERT_TRUE(queue) << queue.error().Describe();
    std::uint32_t posted = 0;
    // Posts until one fails. The cap of 100000 ends the loop even if the queue never fills, and a
    // full queue must return false rather than wait.
    while (posted < 100000 && PostThreadMessage(kFakeThread, {1, posted, 0}))
        ++posted;
    // At least 10000 must fit, as the burst test needs, and some limit below 100000 must be
    // reached.
    EXPECT_GE(posted, 10000u);
    EXPECT_LT(posted, 100000u);
    EXPECT_EQ(DrainAll(*queue).size(), posted);
    // Once drained, the same queue accepts posts again.
    EXPECT_TRUE(PostThreadMessage(kFakeThread, {1, 0, 0}));   // room again
}

TEST_F(ThreadMessagesTest, PostToAThreadWithoutQueueFails)
{
    // No queue was ever opened for this id, so there is nothing to post to.
    EXPECT_FALSE(PostThreadMessage(kMissingThread, {1124, 0, 0}));
    {
        const auto queue = ThreadMessageQueue::Open(kMissingThread);
        ASSERT_TRUE(queue) << queue.error().Describe();
    }
    // The ended queue removed itself.
    EXPECT_FALSE(PostThreadMessage(kMissingThread, {1124, 0, 0}));
}

TEST_F(ThreadMessagesTest, QueueNobodyReadsAnyMoreFailsThePost)
{
    // A queue left behind by a process that died: the FIFO without a reader.
    auto stale = ThreadQueuePath(kMissingThread);
    ASSERT_TRUE(stale);
    // mkfifo leaves a FIFO at the queue's path with no process holding it open for reading; the
    // post must report failure.
    ASSERT_EQ(::mkfifo(stale->c_str(), 0600), 0);
    EXPECT_FALSE(PostThreadMessage(kMissingThread, {1124, 0, 0}));
    ::unlink(stale->c_str());
}

TEST_F(ThreadMessagesTest, StaleQueueIsReplacedAndItsMessagesDropped)
{
    // An ended thread's queue that still holds messages (kept alive here by a
    // descriptor, as the kernel would keep it until the last one closes).
    int staleFd = -1;
    {
        auto old = ThreadMessageQueue::Open(kFakeThread);
        ASSERT_TRUE(old) << old.error().Describe();
        auto path = ThreadQueuePath(kFakeThread);
        ASSERT_TRUE(path);
        // staleFd keeps the old FIFO open read-write, so it outlives its name when a new queue
        // takes the path.
        staleFd = ::open(path->c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(staleFd, 0);
        for (std::uint32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(PostThreadMessage(kFakeThread, {99, i, 0}));

        // Opening again for the same id puts a new FIFO at the path. Posts after that reach only
        // the new one, while the three earlier messages stay in the old one.
        auto reused = ThreadMessageQueue::Open(kFakeThread);   // the id comes back
        ASSERT_TRUE(reused) << reused.error().Describe();
        ASSERT_TRUE(PostThreadMessage(kFakeThread, {1124, 7, 8}));
        const auto got = DrainAll(*reused);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, 1124u);
        EXPECT_EQ(got[0].wParam, 7u);
        // old still drains its three messages through its own descriptor, showing they were not
        // carried into the new queue.
        EXPECT_EQ(DrainAll(*old).size(), 3u);   // the old queue kept its own, unseen
    }
    ::close(staleFd);
}

TEST_F(ThreadMessagesTest, FolderOpenToOthersIsNotUsed)
{
    auto folder = ThreadQueueFolder();
    ASSERT_TRUE(folder);
    // With the folder open to group and others, folder lookup, Open and posting are all refused;
    // mode 0700 is then restored and lookup works again.
    ASSERT_EQ(::chmod(folder->c_str(), 0755), 0);
    EXPECT_FALSE(ThreadQueueFolder());
    EXPECT_FALSE(ThreadMessageQueue::Open(kFakeThread));
    EXPECT_FALSE(PostThreadMessage(kFakeThread, {1, 0, 0}));
    ASSERT_EQ(::chmod(folder->c_str(), 0700), 0);
    EXPECT_TRUE(ThreadQueueFolder());
}

TEST_F(ThreadMessagesTest, RuntimeDirOpenToOthersFallsBackToTmp)
{
    // The fallback used when the runtime folder is open to others is a folder in /tmp named with
    // the effective uid.
    const std::string fallback = "/tmp/convtaux-queues-" + std::to_string(::geteuid());
    struct stat st {};
    // Records whether the fallback already existed, so that the test removes only a folder it
    // made.
    const bool existed = ::lstat(fallback.c_str(), &st) == 0;
    ASSERT_EQ(::chmod(runtime_.Path().c_str(), 0755), 0);
    auto folder = ThreadQueueFolder();
    // The mode is restored before any ASSERT, because a failing ASSERT returns early and would
    // otherwise leave the fixture's folder open to others.
    ASSERT_EQ(::chmod(runtime_.Path().c_str(), 0700), 0);
    if (!existed)
        ::rmdir(fallback.c_str());   // leave /tmp as it was
    ASSERT_TRUE(folder) << folder.error().Describe();
    EXPECT_EQ(*folder, fallback);
}

TEST_F(ThreadMessagesTest, QueueFileOfAnotherUserIsNotPostedTo)
{
    // Giving the file away with fchown needs root, so ordinary runs skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the queue away";
    const auto queue = ThreadMessageQueue::Open(kFakeThread);
    ASSERT_TRUE(queue) << queue.error().Describe();
    // Changes the owner of the open FIFO through its descriptor; posting must then refuse a queue
    // file owned by another user.
    ASSERT_EQ(::fchown(queue->Descriptor(), 65534, 65534), 0);
    EXPECT_FALSE(PostThreadMessage(kFakeThread, {1, 0, 0}));
}

TEST_F(ThreadMessagesTest, OnlyQueuesSomebodyReadsAreLiveAndTheOthersAreTidiedAway)
{
    auto live = ThreadMessageQueue::Open(kFakeThread);
    ASSERT_TRUE(live) << live.error().Describe();
    const std::string folder = *ThreadQueueFolder();
    // Queue names have the form <tag>-<tid>. The tag, taken from this queue's own name, is the
    // text before the first '-', so names built with it count as this namespace's queues.
    const std::string ns = ThreadQueuePath(kFakeThread)->substr(folder.size() + 1);
    const std::string tag = ns.substr(0, ns.find('-'));
    // Left by killed processes: a queue nobody reads, one of another PID
    // namespace, and a half-made queue of a thread that has ended.
    for (const std::string &name : {tag + "-" + std::to_string(kMissingThread), std::string("77-123"),
                                   tag + "-" + std::to_string(kMissingThread + 1) + ".new"})
        ASSERT_EQ(::mkfifo((folder + "/" + name).c_str(), 0600), 0) << name;
    // Kept: a half-made queue of a thread that still runs (ours, being made),
    // and names that are not queues.
    const std::string making = tag + "-" + std::to_string(CurrentThreadId()) + ".new";
    // The .new file of the current thread counts as one still being made because that thread runs,
    // so the sweep must keep it.
    ASSERT_EQ(::mkfifo((folder + "/" + making).c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder + "/notes").c_str(), 0600), 0);

    // Only kFakeThread's FIFO has a reader; the reader-less one for kMissingThread is not live.
    EXPECT_EQ(LiveThreadQueues(), std::vector<ThreadId>{kFakeThread});
    // Three are removed: the reader-less queue, the one of the other namespace and the .new of the
    // ended thread; making and notes stay.
    EXPECT_EQ(RemoveStaleThreadQueues(), 3u);
    struct stat st {};
    EXPECT_EQ(::lstat((folder + "/" + making).c_str(), &st), 0);
    EXPECT_EQ(::lstat((folder + "/notes").c_str(), &st), 0);
    // The sweep left the live queue in place and usable.
    EXPECT_TRUE(PostThreadMessage(kFakeThread, {1, 2, 3}));
    EXPECT_EQ(DrainAll(*live).size(), 1u);
}

TEST_F(ThreadMessagesTest, WatcherTellsOfEachQueueThatAppears)
{
    int argc = 1;
    char name[] = "thread_messages_test";
    char *argv[] = {name, nullptr};
    // ThreadQueueWatcher delivers its notices through the Qt event loop, so a QCoreApplication
    // must exist.
    QCoreApplication app(argc, argv);
    std::vector<ThreadId> seen;
    ThreadQueueWatcher watcher([&](ThreadId tid) {
        seen.push_back(tid);
        // Posting from inside the callback shows that a queue is already open for reading when it
        // is reported.
        EXPECT_TRUE(PostThreadMessage(tid, {1124, 0, 0}));   // ready as soon as it is told
    });
    ASSERT_TRUE(watcher.IsWatching());
    auto first = ThreadMessageQueue::Open(kFakeThread);
    auto second = ThreadMessageQueue::Open(kMissingThread);
    ASSERT_TRUE(first && second);

    QElapsedTimer clock;
    clock.start();
    // Pumps events in waits of up to 100 ms, for at most 5 seconds, until both queues have been
    // reported.
    while (seen.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // Reports arrive in the order the queues were opened.
    EXPECT_EQ(seen, (std::vector<ThreadId>{kFakeThread, kMissingThread}));
    EXPECT_EQ(DrainAll(*first).size(), 1u);
    EXPECT_EQ(DrainAll(*second).size(), 1u);
}

// A poster keeps the queue open; a reader that goes away ends nothing (no
// SIGPIPE), and a queue made again under the same id is found.
TEST_F(ThreadMessagesTest, PosterKeepsTheQueueAndFindsOneMadeAgain)
{
    ThreadMessagePoster poster;
    // OpenedQueue throws when the queue cannot be made, which fails the test with the reason.
    auto first = std::make_unique<ThreadMessageQueue>(test::OpenedQueue(kFakeThread));
    ASSERT_TRUE(poster.Post(kFakeThread, {1134, 1, 2}));
    ASSERT_TRUE(poster.Post(kFakeThread, {1134, 2, 2}));
    EXPECT_EQ(DrainAll(*first).size(), 2u);

    // Destroying first removes its queue. The next Post must find that its held descriptor leads
    // nowhere and open the queue made again at the same path.
    first.reset();   // its reader goes, the poster still holds the old one
    ThreadMessageQueue second = test::OpenedQueue(kFakeThread);
    ASSERT_TRUE(poster.Post(kFakeThread, {1134, 3, 2}));
    const auto got = DrainAll(second);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 3u);

    // A poster that holds a queue for kFakeThread does not use it for a different id.
    EXPECT_FALSE(poster.Post(kMissingThread, {1134, 4, 2}));   // another thread, without a queue
}

TEST_F(ThreadMessagesTest, PosterToAQueueWhoseReaderWentFails)
{
    ThreadMessagePoster poster;
    {
        const ThreadMessageQueue only = test::OpenedQueue(kFakeThread);
        ASSERT_TRUE(poster.Post(kFakeThread, {1134, 1, 2}));
    }
    // With the reader gone and no new queue made, posts fail, and a repeated post fails too.
    EXPECT_FALSE(poster.Post(kFakeThread, {1134, 2, 2}));
    EXPECT_FALSE(poster.Post(kFakeThread, {1134, 3, 2}));
}

TEST_F(ThreadMessagesTest, ApplicationHookSeesPostedMessagesFromTheEventLoop)
{
    int argc = 1;
    char name[] = "thread_messages_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    // Starts a queue for the calling thread, which then becomes ApplicationThreadId.
    ASSERT_TRUE(StartApplicationMessageQueue());
    EXPECT_EQ(ApplicationThreadId(), CurrentThreadId());
    std::vector<ThreadMessage> seen;
    // SetApplicationMessageHook returns the hook it replaces; previous keeps it so that it can be
    // put back at the end.
    auto previous = SetApplicationMessageHook([&](ThreadMessage &m, bool &handled) {
        // Each message reaches the hook with handled false, and setting it true marks the message
        // as consumed.
        EXPECT_FALSE(handled);
        seen.push_back(m);
        handled = true;
    });
    // Messages posted to the application thread are delivered from the Qt event loop, so they show
    // up only while processEvents runs.
    ASSERT_TRUE(PostThreadMessage(ApplicationThreadId(), {1124, 0x00030002, 42}));
    ASSERT_TRUE(PostThreadMessage(ApplicationThreadId(), {1134, 5, 2}));

    QElapsedTimer clock;
    clock.start();
    while (seen.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, 1124u);
    EXPECT_EQ(seen[0].wParam, 0x00030002u);
    EXPECT_EQ(seen[0].lParam, 42u);
    EXPECT_EQ(seen[1].message, 1134u);

    // The messages that waited together reach the hook one by one, then the
    // taken hook once; a loop run inside the hook delivers nothing more.
    seen.clear();
    std::vector<std::size_t> seenWhenTaken;
    // The taken hook runs after a batch has passed through the message hook, and records how many
    // messages had been seen at that moment.
    SetApplicationMessagesTakenHook([&] { seenWhenTaken.push_back(seen.size()); });
    SetApplicationMessageHook([&](ThreadMessage &m, bool &handled) {
        seen.push_back(m);
        handled = true;
        // On the batch's first message the hook runs the event loop itself; no further message may
        // be delivered re-entrantly while it does.
        if (m.wParam == 1) {
            const std::size_t before = seen.size();
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(seen.size(), before);
        }
    });
    for (std::uint32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(PostThreadMessage(ApplicationThreadId(), {1134, i, 2}));
    clock.restart();
    while (seenWhenTaken.empty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // A single taken call after all three messages shows they were delivered as one batch.
    EXPECT_EQ(seenWhenTaken, std::vector<std::size_t>{3});
    ASSERT_EQ(seen.size(), 3u);
    // And the queue is watched again afterwards.
    ASSERT_TRUE(PostThreadMessage(ApplicationThreadId(), {1134, 4, 2}));
    clock.restart();
    while (seen.size() < 4 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(seen.size(), 4u);

    // Both hooks are reset and the queue stopped so that later tests start without them; after
    // Stop, posting to this thread fails.
    SetApplicationMessagesTakenHook({});
    SetApplicationMessageHook(std::move(previous));
    StopApplicationMessageQueue();
    EXPECT_FALSE(PostThreadMessage(CurrentThreadId(), {1, 0, 0}));
}

} // namespace
} // namespace convtaux::platform
