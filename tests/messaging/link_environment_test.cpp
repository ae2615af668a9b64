// Links given a server and a task list of their own: they register with,
// ask and announce through those, and leave the link module's untouched.
#include "messaging/link/error_msg.h"

#include "diagnostics/task_list.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/link_environment.h"
#include "messaging/link/link_module.h"
#include <convtaux/message_handler.h>
#include "platform/posix/shared_memory.h"
#include "platform/posix/task_snapshot.h"
#include "platform/posix/thread_messages.h"
#include "tests/messaging/fake_map_server.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/opened_queue.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariantList>

#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

// A thread id above the kernel's pid_max: a program of the test's own list.
constexpr platform::ThreadId kListedProgram = 4'000'000'201u;

// Stands for the machine's task list: whatever it is asked, it reports one thread and one process,
// both kListedProgram and named "program", so the test's list knows exactly one program to
// announce to.
class OneProgram : public platform::TaskSnapshotSource {
public:
    std::unique_ptr<platform::TaskSnapshot> Take(std::uint32_t) override
    {
        return std::make_unique<platform::FixedTaskSnapshot>(
            std::vector{platform::MakeThreadEntry(kListedProgram, kListedProgram)},
            std::vector{platform::MakeProcessEntry(kListedProgram, "program")});
    }
};

class LinkEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitSharedBufferModule();
        // The old pointer is kept so TearDown can put it back for later tests.
        previousTasks_ = std::exchange(VGLinkTask, &moduleTasks_);
        tasks_.FInit(0, 0, 1);
    }
    void TearDown() override
    {
        VGLinkTask = previousTasks_;
        // Removes the block the receiver created under mapName_, so it does not outlive the test.
        platform::RemoveSharedMemory(mapName_);
    }

    // The server of this test: a registry of its own, handles from 42 up.
    QVariant Serve(const QString &member, const QVariantList &args)
    {
        // Every call is counted under its member name, including ones that end up throwing.
        ++calls_[member.toStdString()];
        if (member == "FNewFMapHandle") {
            // Registers the name and size under the current handle and returns it before the
            // increment: the first registration gets 42, the next 43.
            blocks_[next_] = {args.value(0).toString(), args.value(1).toInt()};
            return next_++;
        }
        // For the read members the handle is the first argument; an unknown handle gives an empty
        // name or a size of 0.
        const auto block = blocks_.find(args.value(0).toInt());
        if (member == "FReadFMapName")
            return block == blocks_.end() ? QString() : block->second.first;
        if (member == "FReadFMapSize")
            return block == blocks_.end() ? 0 : block->second.second;
        // Any other member fails the way a missing member would.
        throw platform::AutomationError("no member " + member.toStdString());
    }

    testing::ScopedRuntimeDir runtime_;
    testing::FakeMapServer moduleServer_;   // the link module's VGMapServ
    TCTaskList moduleTasks_;                // the link module's VGLinkTask
    TCTaskList *previousTasks_ = nullptr;
    // Opened so that announcements posted to kListedProgram can be drained and checked.
    platform::ThreadMessageQueue program_ = test::OpenedQueue(kListedProgram);
    OneProgram programs_;
    // Built from programs_, so it must be declared after it; members are initialised in
    // declaration order.
    TCTaskList tasks_{TaskListEnvironment{&programs_, {}, {}}};
    platform::AutomationObject server_ = platform::AutomationObject::InProcess(
        [this](const QString &member, const QVariantList &args) { return Serve(member, args); });
    FixedLinkEnvironment environment_{server_, &tasks_};
    std::map<std::string, int> calls_;
    std::map<int, std::pair<QString, int>> blocks_;
    int next_ = 42;
    // The pid in the name keeps test processes running at once from sharing a block.
    std::string mapName_ = "environment_test_" + std::to_string(::getpid());
    std::vector<std::string> shown_;
    // Answers every modal message with Ok and keeps its text; the tests expect none.
    platform::ScopedMessageHandler messages_{[this](const platform::MessageRequest &r) {
        shown_.push_back(r.text);
        return platform::MessageAnswer::Ok;
    }};
};

TEST_F(LinkEnvironmentTest, ReceiverRegistersAndAnnouncesThroughItsOwnEnvironment)
{
    TCErrorMsg receiver(environment_);
    receiver.PInitMsg(0, 0, 1, 1, 3, mapName_);
    ASSERT_NE(receiver.PtView_(), nullptr) << receiver.MapError();

    // 42 is the first handle Serve gives out, so the receiver registered with this test's server
    // rather than the module's.
    EXPECT_EQ(receiver.Handle_(), 42);
    EXPECT_EQ(calls_["FNewFMapHandle"], 1);
    EXPECT_EQ(moduleServer_.registrations, 0);

    // Only the test's own task list names this program.
    std::vector<platform::ThreadMessage> got;
    program_.Drain([&](const platform::ThreadMessage &m) { got.push_back(m); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, kLinkMessage);
    // The handle sits in the high 16 bits and the kind, 2, in the low ones: (42 << 16) | 2 =
    // 2752514.
    EXPECT_EQ(got[0].wParam, (42u << 16) | 2u);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(LinkEnvironmentTest, EmitterAsksTheServerItWasGiven)
{
    TCErrorMsg receiver(environment_);
    receiver.PInitMsg(0, 0, 1, 1, 3, mapName_);
    ASSERT_NE(receiver.PtView_(), nullptr) << receiver.MapError();

    TCErrorMsg emitter(environment_);
    emitter.PInitMsg(0, 0, 1, 0, 100, "U_ERROR");
    // The emitter is handed the announcement the receiver posted, as if it came from this thread.
    platform::ThreadMessage link{kLinkMessage, (42u << 16) | 2u, platform::CurrentThreadId()};
    bool handled = false;
    emitter.PMsgHandler(link, handled);

    // The module's server knows no handle 42: asking it would fail the link.
    EXPECT_TRUE(handled);
    EXPECT_TRUE(emitter.IsLinked());
    EXPECT_EQ(calls_["FReadFMapName"], 1);
    EXPECT_EQ(calls_["FReadFMapSize"], 1);
    EXPECT_TRUE(shown_.empty());
}

// The module's environment reads VGLinkTask and VGMapServ at every call instead of keeping a copy,
// so a change to a global shows at once, nullptr included.
TEST(LinkModuleEnvironment, FollowsTheModulesGlobalsAtEachUse)
{
    LinkEnvironment &environment = LinkModuleEnvironment();
    TCTaskList tasks;
    TCTaskList *previous = std::exchange(VGLinkTask, &tasks);
    EXPECT_EQ(environment.Tasks(), &tasks);
    VGLinkTask = nullptr;
    EXPECT_EQ(environment.Tasks(), nullptr);
    // Restored before the last check so that later tests find their list.
    VGLinkTask = previous;
    EXPECT_EQ(&environment.Server(), &VGMapServ);
}

} // namespace
} // namespace convtaux
