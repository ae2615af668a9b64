// An emitter that finds the block full waits a little for its receiver to
// free an item: the wait alone (a hook stands at each look at the receiver),
// then through a real link over shared memory and thread messages.
#include "messaging/link/error_msg.h"
#include "messaging/link/full_block_wait.h"

#include "diagnostics/task_list.h"
#include "messaging/slot_buffer/buffer_module.h"
#include <convtaux/message_handler.h>
#include "platform/posix/shared_memory.h"
#include "platform/posix/thread_messages.h"
#include "tests/messaging/fake_map_server.h"
#include "tests/messaging/gest_msg_test_peer.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/opened_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace convtaux {
namespace {

// Installs a hook for the lifetime of the object.
class ScopedWaitHook {
public:
    explicit ScopedWaitHook(std::function<void()> hook) { SetFullBlockWaitHook(std::move(hook)); }
    ~ScopedWaitHook() { SetFullBlockWaitHook({}); }
    ScopedWaitHook(const ScopedWaitHook &) = delete;
    ScopedWaitHook &operator=(const ScopedWaitHook &) = delete;
};

std::uint8_t g_area[720];

TEST(FullBlockWaitTest, EndsWithTheFreedItemOrAtOnceWhenTheReceiverIsGone)
{
    struct Case {
        const char *what;
        int goneAtLook;    // 0: never
        int freedAtLook;   // 0: never
        bool gotArea;
        int looks;
    };
    const Case cases[] = {
        {"receiver gone at the first look", 1, 0, false, 1},
        {"receiver gone while waiting", 3, 0, false, 3},
        {"an item freed at the first look", 0, 1, true, 1},
        {"an item freed while waiting", 0, 4, true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FullBlockWait wait;
        int looks = 0;
        ScopedWaitHook hook([&] { ++looks; });
        std::uint8_t *area = wait.Await([&]() -> std::uint8_t * { return looks == c.freedAtLook ? g_area : nullptr; },
                                        [&] { return looks == c.goneAtLook; });
        EXPECT_EQ(area != nullptr, c.gotArea);
        EXPECT_EQ(looks, c.looks);
    }
}

TEST(FullBlockWaitTest, AReceiverThatFreesNothingCostsOneWaitAndThenNoneForAWhile)
{
    FullBlockWait wait;
    int looks = 0;
    ScopedWaitHook hook([&] { ++looks; });
    const auto nothingFree = []() -> std::uint8_t * { return nullptr; };
    const auto alive = [] { return false; };
    EXPECT_EQ(wait.Await(nothingFree, alive), nullptr);
    EXPECT_GT(looks, 1);   // it did wait
    looks = 0;
    EXPECT_EQ(wait.Await(nothingFree, alive), nullptr);
    EXPECT_EQ(looks, 0);   // and does not again at once
}

// A receiver's block and an emitter linked to it, the receiver's queue a
// queue of this process that the test can remove.
class FullBlockLinkTest : public ::testing::Test {
protected:
    static constexpr platform::ThreadId kReceiverThread = 4'000'000'031u;

    void SetUp() override
    {
        InitSharedBufferModule();
        previousTasks_ = VGLinkTask;
        VGLinkTask = &emptyTasks_;
        receiver_.PInitMsg(0, 0, 1, 1, 2, "full_block_test_" + std::to_string(::getpid()));
        ASSERT_NE(receiver_.PtView_(), nullptr);
        emitter_.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
        platform::ThreadMessage link{kLinkMessage, (static_cast<std::uint32_t>(receiver_.Handle_()) << 16) | 2,
                                     kReceiverThread};
        bool handled = false;
        emitter_.PMsgHandler(link, handled);
        ASSERT_TRUE(emitter_.Linked_());
        // Both items sent: the block is full.
        for (int i = 0; i < 2; ++i) {
            std::uint8_t *slot = emitter_.FGetBuffer();
            ASSERT_NE(slot, nullptr);
            std::memset(slot, i + 1, 720);
            ASSERT_TRUE(emitter_.FSend());
        }
    }
    void TearDown() override
    {
        VGLinkTask = previousTasks_;
        platform::RemoveSharedMemory(receiver_.MapName());
    }

    testing::ScopedRuntimeDir runtime_;
    std::unique_ptr<platform::ThreadMessageQueue> receiverQueue_ =
        std::make_unique<platform::ThreadMessageQueue>(test::OpenedQueue(kReceiverThread));
    testing::FakeMapServer server_;
    std::vector<std::string> shown_;
    platform::ScopedMessageHandler messages_{[this](const platform::MessageRequest &r) {
        shown_.push_back(r.text);
        return platform::MessageAnswer::Ok;
    }};
    TCTaskList emptyTasks_;
    TCTaskList *previousTasks_ = nullptr;
    TCErrorMsg receiver_;
    TCErrorMsg emitter_;
};

TEST_F(FullBlockLinkTest, TheItemTheReceiverFreesMeanwhileTakesTheRecord)
{
    int looks = 0;
    ScopedWaitHook hook([&] {
        if (++looks == 2)
            TCGestMsgTestPeer::State(receiver_).Buffer_.FKillItem(1);   // the receiver has logged it
    });
    std::uint8_t *slot = emitter_.FGetBuffer();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(emitter_.ItemId_(), 1);
    std::memset(slot, 3, 720);
    EXPECT_TRUE(emitter_.FSend());
    EXPECT_EQ(TCGestMsgTestPeer::State(receiver_).Buffer_.ItemStateOf(1), (ItemState{1, 1}));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(FullBlockLinkTest, AGoneReceiverEndsTheWaitAtOnce)
{
    int looks = 0;
    ScopedWaitHook hook([&] {
        ++looks;
        receiverQueue_.reset();   // the receiver's process ends
    });
    EXPECT_EQ(emitter_.FGetBuffer(), nullptr);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(shown_, std::vector<std::string>{" plus de place dans le buffer !!! "});
}

TEST_F(FullBlockLinkTest, TheItemsTheReceiverIsWritingAreWaitedForToo)
{
    // The receiver has taken both records and is writing them to its log.
    for (std::uint16_t id = 0; id < 2; ++id)
        ASSERT_TRUE(TCGestMsgTestPeer::State(receiver_).Buffer_.ChangeItemState(ItemToken{id, TCGestMsgTestPeer::State(receiver_).Buffer_.ItemWordOf(id).generation},
                                                      kItemSent, kItemCollecting));
    int looks = 0;
    ScopedWaitHook hook([&] {
        if (++looks == 2)   // written: freed
            TCGestMsgTestPeer::State(receiver_).Buffer_.ChangeItemState(ItemToken{0, TCGestMsgTestPeer::State(receiver_).Buffer_.ItemWordOf(0).generation},
                                              kItemCollecting, kItemFree);
    });
    EXPECT_NE(emitter_.FGetBuffer(), nullptr);
    EXPECT_EQ(emitter_.ItemId_(), 0);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(FullBlockLinkTest, ABlockOfReservationsOnlyIsNotWaitedFor)
{
    // Two other senders hold the items and have sent nothing yet.
    for (std::uint16_t id = 0; id < 2; ++id) {
        const ItemToken token{id, TCGestMsgTestPeer::State(receiver_).Buffer_.ItemWordOf(id).generation};
        ASSERT_TRUE(TCGestMsgTestPeer::State(receiver_).Buffer_.ChangeItemState(token, kItemSent, kItemFree));
        std::uint8_t *area = nullptr;
        TCGestMsgTestPeer::State(receiver_).Buffer_.FGetItem(area);
        ASSERT_NE(area, nullptr);
    }
    int looks = 0;
    ScopedWaitHook hook([&] { ++looks; });
    EXPECT_EQ(emitter_.FGetBuffer(), nullptr);
    EXPECT_EQ(looks, 0);
}

} // namespace
} // namespace convtaux
