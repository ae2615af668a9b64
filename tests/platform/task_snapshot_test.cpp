/*
 * Tests the task snapshots that list processes and threads through a first/next walk. Three are
 * covered: a source reading a /proc-like tree under a given root, a fixed snapshot built from
 * entries, and the system source, which lists only processes that own a message queue. The two
 * helpers gather a whole walk into pairs, setting each entry's size field first. FakeProc builds a
 * throwaway tree holding the awkward cases the walk meets, and the last test checks the
 * executable-name helpers.
 */
#include "platform/posix/task_snapshot.h"

#include "platform/posix/executable_path.h"
#include "platform/posix/thread_messages.h"
#include "tests/platform/scoped_runtime_dir.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/opened_queue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace convtaux::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::uint32_t, std::string>> Processes(TaskSnapshot &snapshot)
{
    std::vector<std::pair<std::uint32_t, std::string>> out;
    ProcessEntry e{};
    // Set before the first call, since FirstProcess refuses an entry whose size field is too
    // small; a refused first call ends the loop with nothing gathered.
    e.size = sizeof e;
    for (bool ok = snapshot.FirstProcess(e); ok; ok = snapshot.NextProcess(e))
        out.emplace_back(e.processId, e.exeFile);
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> Threads(TaskSnapshot &snapshot)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    ThreadEntry e{};
    e.size = sizeof e;
    for (bool ok = snapshot.FirstThread(e); ok; ok = snapshot.NextThread(e))
        out.emplace_back(e.threadId, e.ownerProcessId);
    return out;
}

// A folder laid out like /proc, with processes in every state the walk meets.
class FakeProc : public ::testing::Test {
protected:
    FakeProc()
    {
        // Process 12 has a thread 2 below its own id, which ordering by thread id must put first.
        AddProcess(12, "/usr/bin/prog", "", {12, 2});
        AddProcess(5, "/opt/caf\xC3\xA9/caf\xC3\xA9", "", {5, 13});    // UTF-8 "café"
        AddProcess(1, "", "init-comm\n", {1});                           // no exe link
        AddProcess(7, "", "", {});                                       // gone: nothing readable
        AddProcess(40, "/usr/bin/old (deleted)", "", {40});
        AddProcess(41, "/bin/" + std::string(300, 'x'), "", {});         // no task folder
        // Entries with names that are not numbers must be skipped, not read as processes.
        fs::create_directory(root() / "self");
        fs::create_directory(root() / "sys");
    }

    fs::path root() const { return dir.path(); }

    void AddProcess(int pid, const std::string &exe, const std::string &comm, const std::vector<int> &tids)
    {
        const fs::path p = root() / std::to_string(pid);
        fs::create_directory(p);
        // Only the link text is read, so the target need not exist.
        if (!exe.empty())
            fs::create_symlink(exe, p / "exe"); // readlink only, no need for a real target
        if (!comm.empty())
            std::ofstream(p / "comm") << comm;
        if (tids.empty())
            return;
        fs::create_directory(p / "task");
        for (int tid : tids)
            fs::create_directory(p / "task" / std::to_string(tid));
    }

    testing::ScopedTempFolder dir;
};

TEST_F(FakeProc, ProcessesInAscendingIdWithTheirNames)
{
    ProcTaskSnapshotSource source(root().string());
    auto snapshot = source.Take(kSnapAll);
    ASSERT_NE(snapshot, nullptr);
    // With no exe link the name comes from comm with its newline cut, pid 7 is left out, "
    // (deleted)" is dropped, the 300-character name is cut to 259, and the UTF-8 name comes back
    // as Windows-1252 bytes.
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {1, "init-comm"}, {5, "caf\xE9"}, {12, "prog"}, {40, "old"}, {41, std::string(259, 'x')}};
    EXPECT_EQ(Processes(*snapshot), expected);
}

TEST_F(FakeProc, ThreadsInAscendingIdAcrossProcesses)
{
    ProcTaskSnapshotSource source(root().string());
    auto snapshot = source.Take(kSnapThread);
    ASSERT_NE(snapshot, nullptr);
    // Threads are ordered by their own id across processes, each paired with its owner; pids 7 and
    // 41 have no task folder and add none.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {1, 1}, {2, 12}, {5, 5}, {12, 12}, {13, 5}, {40, 40}};
    EXPECT_EQ(Threads(*snapshot), expected);
    // Asking only for threads leaves the process walk empty.
    EXPECT_TRUE(Processes(*snapshot).empty()); // not asked for
}

TEST_F(FakeProc, AMissingTreeGivesNoSnapshot)
{
    ProcTaskSnapshotSource source((root() / "absent").string());
    EXPECT_EQ(source.Take(kSnapAll), nullptr);
}

TEST(FixedTaskSnapshot, EntryWithTooSmallASizeFieldIsRefused)
{
    FixedTaskSnapshot snapshot({MakeThreadEntry(1, 1)}, {MakeProcessEntry(1, "a")});
    ThreadEntry t{};
    // A size of 27 is refused and 28 accepted and left as given; after the single entry,
    // NextThread ends the walk.
    t.size = 27;
    EXPECT_FALSE(snapshot.FirstThread(t));
    t.size = 28;
    EXPECT_TRUE(snapshot.FirstThread(t));
    EXPECT_EQ(t.size, 28u);
    EXPECT_FALSE(snapshot.NextThread(t));
    ProcessEntry p{};
    // A process entry with size 0 is refused, and 296 is accepted.
    EXPECT_FALSE(snapshot.FirstProcess(p));
    p.size = 296;
    EXPECT_TRUE(snapshot.FirstProcess(p));
    EXPECT_STREQ(p.exeFile, "a");
}

// The machine's tasks are the processes of the user that own a message
// queue: without one this process is not listed, with one it is, under its
// queue-owning thread; a process that merely runs (a child of ours) is not.
TEST(SystemTaskSnapshot, ListsOnlyProcessesWithAMessageQueue)
{
    testing::ScopedRuntimeDir runtime;
    const auto self = static_cast<std::uint32_t>(::getpid());
    const pid_t child = ::fork();
    // pause keeps the child alive until the SIGKILL below, and _exit keeps it from running the
    // parent's exit handlers.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);

    auto before = SystemTaskSnapshotSource().Take(kSnapAll);
    ASSERT_NE(before, nullptr);
    // With no queue yet, nothing is listed: neither this process nor its running child.
    EXPECT_TRUE(Processes(*before).empty());
    EXPECT_TRUE(Threads(*before).empty());

    std::uint32_t worker = 0;
    std::optional<ThreadMessageQueue> mainQueue;
    std::thread side([&] {
        worker = CurrentThreadId();
        // Held until the lambda ends, so both queues exist when the snapshot is taken.
        const auto workerQueue = ThreadMessageQueue::Open();   // a second queue of the same process
        ASSERT_TRUE(workerQueue) << workerQueue.error().Describe();
        mainQueue.emplace(test::OpenedQueue(self));
        auto snapshot = SystemTaskSnapshotSource().Take(kSnapAll);
        ASSERT_NE(snapshot, nullptr);
        using P = std::vector<std::pair<std::uint32_t, std::string>>;
        // One process entry despite two queues, named after its executable, and one thread entry
        // for each queue-holding thread.
        EXPECT_EQ(Processes(*snapshot), (P{{self, "platform_task_snapshot_test"}}));
        using T = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
        EXPECT_EQ(Threads(*snapshot), (T{{self, self}, {worker, self}}));
    });
    side.join();
    // The main queue is closed and the child killed and reaped, so no queue or zombie outlives the
    // test.
    mainQueue.reset();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(ExecutablePath, FileNamePart)
{
    EXPECT_EQ(FileNamePart("/usr/bin/convtaux"), "convtaux");
    EXPECT_EQ(FileNamePart("convtaux"), "convtaux");
    // A path ending in '/' has an empty file name part.
    EXPECT_EQ(FileNamePart("/dir/"), "");
    EXPECT_EQ(ExecutableFileName(), "platform_task_snapshot_test");
}

} // namespace
} // namespace convtaux::platform
