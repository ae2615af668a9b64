// The task list against the real /proc, in a fresh PID namespace where this
// test is process 1 and every other process is one it started itself.  The
// tasks are the processes with a message queue: this test and its helpers
// make one for each of their threads.
// The outer test re-runs this program under `unshare --pid --fork
// --mount-proc` with only the InFreshPidNamespace tests selected.
#include "diagnostics/task_list.h"

#include "platform/posix/executable_path.h"
#include "platform/posix/thread_messages.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace convtaux {
namespace {

bool InsideFreshNamespace() { return ::getpid() == 1; }

// Why this machine refuses the PID namespace the outer test re-runs in (it
// needs CAP_SYS_ADMIN: an ordinary user or a container may not make one), or
// "" when it makes one.
std::string PidNamespaceRefusal()
{
    FILE *probe = ::popen("unshare --pid --fork --mount-proc true 2>&1", "r");
    if (probe == nullptr)
        return "cannot start unshare";
    std::string output;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, probe)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(probe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return output.empty() ? "unshare failed" : output;
}

// Starts task_list_helper with `extraThreads` threads besides its main one
// and waits until they run.
pid_t SpawnHelper(int extraThreads)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const std::string count = std::to_string(extraThreads);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::execl(CONVTAUX_TASK_LIST_HELPER, "task_list_helper", count.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    char ready = 0;
    const bool ok = ::read(fds[0], &ready, 1) == 1;
    ::close(fds[0]);
    return ok ? pid : -1;
}

void Stop(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(InFreshPidNamespace, ListingWithMoreTasksAndThreadsThanTheTablesHold)
{
    if (!InsideFreshNamespace())
        GTEST_SKIP() << "runs as process 1 of its own PID namespace only";
    testing::ScopedTempFolder dir; // a normal listing writes no log file here
    testing::ScopedRuntimeDir runtime;
    const auto ownQueue = platform::ThreadMessageQueue::Open();
    ASSERT_TRUE(ownQueue) << ownQueue.error().Describe();

    // pid 2 with 120 threads (ids 2..121), then 32 one-thread helpers.
    const pid_t big = SpawnHelper(119);
    ASSERT_GT(big, 0);
    std::vector<pid_t> small;
    for (int i = 0; i < 32; ++i) {
        small.push_back(SpawnHelper(0));
        ASSERT_GT(small.back(), 0);
    }

    TCTaskList tasks;
    tasks.FInit(1, 0, 1);
    tasks.PListTask();

    EXPECT_EQ(tasks.Err_().Code, 0);
    EXPECT_EQ(tasks.ThreadCount_(), 100);
    EXPECT_TRUE(tasks.ThreadOverflow_());
    EXPECT_EQ(tasks.ProcCount_(), 30);
    EXPECT_TRUE(tasks.ProcOverflow_());
    const TaskNameList &names = *tasks.TaskNameList_();
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names[0], "diagnostics_task_list_namespace_test");
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_EQ(names[i], "task_list_helper") << i;
    EXPECT_EQ(tasks.ThreadIds_()[0], 1u);
    EXPECT_EQ(tasks.ThreadIds_()[1], static_cast<std::uint32_t>(big));
    for (std::size_t i = 2; i < 30; ++i)
        EXPECT_EQ(tasks.ThreadIds_()[i], 0u) << "task " << i << " has none of the first 100 threads";

    tasks.PSetTaskName_("TASK_LIST_HELPER");
    EXPECT_EQ(tasks.TaskIndex_(), 1);
    tasks.PSetTaskName_("Diagnostics_Task_List_Namespace_Test");
    EXPECT_EQ(tasks.TaskIndex_(), 0);
    tasks.PSetTaskName_("systemd");
    EXPECT_EQ(tasks.TaskIndex_(), -1);

    // Fewer tasks than the table holds: the task overflow clears, the thread
    // overflow stays, and every task now has its main thread stored.
    Stop(big);
    for (int i = 0; i < 25; ++i)
        Stop(small[static_cast<std::size_t>(i)]);
    small.erase(small.begin(), small.begin() + 25);

    const TaskNameList *list = tasks.FGetTaskNameList_();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 8u);
    EXPECT_EQ(tasks.ProcCount_(), 8);
    EXPECT_FALSE(tasks.ProcOverflow_());
    EXPECT_TRUE(tasks.ThreadOverflow_());
    EXPECT_EQ(tasks.ThreadCount_(), 8);
    std::vector<std::uint32_t> expectedIds = {1};
    for (pid_t pid : small)
        expectedIds.push_back(static_cast<std::uint32_t>(pid));
    std::sort(expectedIds.begin(), expectedIds.end());
    for (std::size_t i = 0; i < expectedIds.size(); ++i)
        EXPECT_EQ(tasks.ThreadIds_()[i], expectedIds[i]) << i;

    for (pid_t pid : small)
        Stop(pid);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TaskListOnThisMachine, RunsInAFreshPidNamespace)
{
    if (InsideFreshNamespace())
        GTEST_SKIP();
    if (const std::string refusal = PidNamespaceRefusal(); !refusal.empty())
        GTEST_SKIP() << "no PID namespace can be made here: " << refusal;

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const std::string self = platform::ExecutablePath();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::execlp("unshare", "unshare", "--pid", "--fork", "--mount-proc", self.c_str(),
                 "--gtest_filter=InFreshPidNamespace.*", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    std::cout << output;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

} // namespace
} // namespace convtaux
