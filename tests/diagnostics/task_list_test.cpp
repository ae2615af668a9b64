/*
 * Tests TCTaskList against a fake snapshot source. FInit sets up the object's status record and
 * name list. PListTask fills the fixed thread and process tables from two snapshots, and
 * PSetTaskName_ finds a task index by name. Reports go as 720-byte records to a log named after
 * the record's ExeName. The fixture gives each test its own folder, catches shown messages, and
 * resets the shared module record, restoring it afterwards; the module tests do the same with the
 * global VGTask.
 */
#include "diagnostics/task_list.h"

#include "diagnostics/task_list_module.h"
#include "diagnostics/task_list_status.h"
#include <convtaux/message_handler.h>
#include "tests/diagnostics/task_list_test_peer.h"
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
namespace status = task_list_status;
// Records and logs carry only the code byte of an outcome, so expectations compare that byte.
constexpr int CodeOf(StatusOutcome outcome) { return CodeByte(outcome.code); }
using platform::MakeProcessEntry;
using platform::MakeThreadEntry;

// Counts every snapshot request and keeps the last flags. When fail is set it returns null;
// otherwise it returns a fixed snapshot of the configured threads and processes.
class FakeSnapshotSource : public platform::TaskSnapshotSource {
public:
    std::unique_ptr<platform::TaskSnapshot> Take(std::uint32_t flags) override
    {
        ++takes;
        lastFlags = flags;
        if (fail)
            return nullptr;
        return std::make_unique<platform::FixedTaskSnapshot>(threads, processes);
    }

    std::vector<platform::ThreadEntry> threads;
    std::vector<platform::ProcessEntry> processes;
    bool fail = false;
    int takes = 0;
    std::uint32_t lastFlags = 0;
};

struct LogRecord {
    int code;
    int subCode;
    std::string callPath;
    std::string errText;
};

// Splits the log into consecutive 720-byte records and drops any trailing partial one. Code is at
// byte 3, SubCode is little-endian at bytes 4 and 5, and CallPath and ErrText are length-prefixed
// texts at 315 and 618. A missing file reads as no records.
std::vector<LogRecord> ReadLog(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<LogRecord> records;
    for (std::size_t at = 0; at + 720 <= b.size(); at += 720) {
        const auto text = [&](std::size_t offset) {
            // The length byte comes first, so the characters begin one byte past the offset.
            return std::string(reinterpret_cast<const char *>(&b[at + offset + 1]), b[at + offset]);
        };
        records.push_back({b[at + 3], b[at + 4] | (b[at + 5] << 8), text(315), text(618)});
    }
    return records;
}

// Every test runs in its own folder, with the messages caught and the task
// list module's record put back afterwards.
class TaskListTest : public ::testing::Test {
protected:
    // Copies the module record before overwriting it, so the destructor can put it back and later
    // tests do not inherit this test's state.
    TaskListTest() : savedModuleRecord_(task_list_module::ModuleRecord())
    {
        PInitModuleErrForTests();
    }
    ~TaskListTest() override { task_list_module::ModuleRecord() = savedModuleRecord_; }

    // ExeName "tasks" makes the object records derived from this module log to tasks.LOG, the file
    // that Log() reads.
    void PInitModuleErrForTests()
    {
        TPError &module = task_list_module::ModuleRecord();
        module = TPError{};
        module.Enabled = 1;
        module.Err2File = 1;
        module.ExeName.Assign("tasks");
        module.ModuleName.Assign("U_TaskL");
    }

    // Points the task list at the fake source. The name-list create and set-up hooks are left
    // empty, and the failure tests fill them in.
    TaskListEnvironment Environment() { return {&source, {}, {}}; }
    std::vector<LogRecord> Log() const { return ReadLog(dir.path() / "tasks.LOG"); }

    testing::ScopedTempFolder dir;
    std::vector<std::string> messages;
    // Records every message text and answers Ok.
    platform::ScopedMessageHandler handler{[this](const platform::MessageRequest &r) {
        messages.push_back(r.text);
        return platform::MessageAnswer::Ok;
    }};
    FakeSnapshotSource source;

private:
    TPError savedModuleRecord_;
};

TEST_F(TaskListTest, FreshObjectIsZeroAndUninitialised)
{
    TCTaskList tasks(Environment());
    EXPECT_FALSE(TCTaskListTestPeer::InitOk(tasks));
    EXPECT_FALSE(TCTaskListTestPeer::ListOn(tasks));
    EXPECT_EQ(tasks.ProcCount_(), 0);
    EXPECT_EQ(tasks.ThreadCount_(), 0);
    EXPECT_EQ(tasks.TaskIndex_(), 0);
    EXPECT_EQ(tasks.TaskNameList_(), nullptr);
    EXPECT_EQ(TCTaskListTestPeer::Snapshot(tasks), nullptr);
    EXPECT_EQ(tasks.Err_().Code, 0);
}

// Without FInit, each operation reports kNotInitialised, changes nothing and takes no snapshot.
// Each of the four calls logs one record whose path ends in \_FInitFail, while the object's own
// CallPath stays unchanged.
TEST_F(TaskListTest, OperationsBeforeFInitReportThreeOneAndDoNothing)
{
    TCTaskList tasks(Environment());
    TCTaskListTestPeer::Err(tasks).Enabled = 1; // as a failed FInit would leave it: the failure is reported
    TCTaskListTestPeer::Err(tasks).Err2File = 1;
    TCTaskListTestPeer::Err(tasks).ExeName.Assign("tasks");
    TCTaskListTestPeer::Err(tasks).CallPath.Assign("\\Caller");

    tasks.PListTask();
    EXPECT_EQ(tasks.Err_().Code, CodeOf(status::kNotInitialised));
    EXPECT_EQ(tasks.Err_().SubCode, status::kNotInitialised.subCode);
    EXPECT_EQ(tasks.Err_().ErrText.View(), "");
    EXPECT_EQ(tasks.Err_().CallPath.View(), "\\Caller");

    tasks.PSetTaskName_("x");
    EXPECT_EQ(tasks.TaskIndex_(), 0);
    EXPECT_EQ(tasks.FGetTaskNameList_(), nullptr);
    // The inner listing routine is reached through the peer and refuses in the same way.
    TCTaskListTestPeer::PListTask_(tasks);
    EXPECT_EQ(source.takes, 0);

    const auto log = Log();
    ASSERT_EQ(log.size(), 4u);
    for (const LogRecord &r : log) {
        EXPECT_EQ(r.code, CodeOf(status::kNotInitialised));
        EXPECT_EQ(r.subCode, status::kNotInitialised.subCode);
        EXPECT_EQ(r.callPath, "\\Caller\\_FInitFail");
    }
}

// A successful FInit with TraceAll 0 logs nothing, returns the object's own record, and starts
// with an empty name list.
TEST_F(TaskListTest, FInitSetsUpTheRecordAndReportsNothing)
{
    TCTaskList tasks(Environment());
    // A nonzero SubCode beforehand shows that FInit resets it to 0.
    TCTaskListTestPeer::Err(tasks).SubCode = 77;
    TPError *result = tasks.FInit(1, 0, 1);
    EXPECT_EQ(result, &tasks.Err_());
    EXPECT_TRUE(TCTaskListTestPeer::InitOk(tasks));
    EXPECT_TRUE(TCTaskListTestPeer::ListOn(tasks));
    ASSERT_NE(tasks.TaskNameList_(), nullptr);
    EXPECT_TRUE(tasks.TaskNameList_()->empty());
    EXPECT_EQ(tasks.Err_().Enabled, 1);
    EXPECT_EQ(tasks.Err_().TraceAll, 0);
    EXPECT_EQ(tasks.Err_().Err2File, 1);
    EXPECT_EQ(tasks.Err_().Code, 0);
    EXPECT_EQ(tasks.Err_().SubCode, 0);
    EXPECT_EQ(tasks.Err_().ExeName.View(), "tasks");
    EXPECT_EQ(tasks.Err_().ModuleName.View(), "U_TaskL");
    EXPECT_EQ(tasks.Err_().ObjectName.View(), "TCTaskList");
    EXPECT_EQ(tasks.Err_().CallPath.View(), "");
    EXPECT_FALSE(fs::exists(dir.path() / "tasks.LOG"));
}

// A name list that cannot be allocated fails FInit with kNameListNotCreated, and ErrText names the
// failed statement. A later PListTask then reports kNotInitialised under \_FInitFail, so two
// records are logged.
TEST_F(TaskListTest, NameListThatCannotBeCreated)
{
    TaskListEnvironment env = Environment();
    env.createNameList = []() -> std::unique_ptr<TaskNameList> { throw std::bad_alloc(); };
    TCTaskList tasks(env);
    tasks.FInit(1, 0, 1);
    EXPECT_FALSE(TCTaskListTestPeer::InitOk(tasks));
    EXPECT_EQ(tasks.Err_().Code, CodeOf(status::kNameListNotCreated));
    EXPECT_EQ(tasks.Err_().SubCode, status::kNameListNotCreated.subCode);
    EXPECT_EQ(tasks.Err_().ErrText.View(), "_TaskNameList := TStringList.Create");

    tasks.PListTask();
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callPath, "\\FInit");
    EXPECT_EQ(log[0].errText, "_TaskNameList := TStringList.Create");
    EXPECT_EQ(log[1].code, CodeOf(status::kNotInitialised));
    EXPECT_EQ(log[1].callPath, "\\_FInitFail");
}

// An exception from the set-up hook is caught as kExceptionCaught, and its message is carried into
// ErrText. FInit's report is the only log record.
TEST_F(TaskListTest, NameListThatCannotBeSetUpReportsTheMessage)
{
    TaskListEnvironment env = Environment();
    env.setUpNameList = [](TaskNameList &) { throw std::runtime_error("liste cassée"); };
    TCTaskList tasks(env);
    tasks.FInit(1, 0, 1);
    EXPECT_FALSE(TCTaskListTestPeer::InitOk(tasks));
    EXPECT_EQ(tasks.Err_().Code, CodeOf(status::kExceptionCaught));
    EXPECT_EQ(tasks.Err_().SubCode, status::kExceptionCaught.subCode);
    EXPECT_EQ(tasks.Err_().ErrText.View(), "liste cass\xE9" "e");
    ASSERT_EQ(Log().size(), 1u);
}

// Each task gets the id of the first stored thread its process owns, or 0 when it owns none.
// Process 10 gets thread 5, process 20 gets 4 rather than its later 6, process 30 gets 9, and
// process 40 gets 0.
TEST_F(TaskListTest, ListingPairsTasksWithTheirFirstStoredThread)
{
    source.threads = {MakeThreadEntry(4, 20), MakeThreadEntry(5, 10), MakeThreadEntry(6, 20),
                      MakeThreadEntry(9, 30)};
    source.processes = {MakeProcessEntry(10, "alpha"), MakeProcessEntry(20, "Beta"),
                        MakeProcessEntry(30, "beta"), MakeProcessEntry(40, "gamma")};
    TCTaskList tasks(Environment());
    tasks.FInit(1, 0, 1);

    tasks.PListTask();
    // The flags are those of the second request, the process snapshot.
    EXPECT_EQ(source.lastFlags, 15u);
    EXPECT_EQ(source.takes, 2); // threads, then tasks
    EXPECT_EQ(tasks.ThreadCount_(), 4);
    EXPECT_EQ(tasks.ProcCount_(), 4);
    EXPECT_FALSE(tasks.ThreadOverflow_());
    EXPECT_FALSE(tasks.ProcOverflow_());
    EXPECT_EQ(*tasks.TaskNameList_(), (TaskNameList{"alpha", "Beta", "beta", "gamma"}));
    EXPECT_EQ(tasks.ThreadIds_()[0], 5u);
    EXPECT_EQ(tasks.ThreadIds_()[1], 4u);
    EXPECT_EQ(tasks.ThreadIds_()[2], 9u);
    EXPECT_EQ(tasks.ThreadIds_()[3], 0u);
    EXPECT_EQ(TCTaskListTestPeer::ProcTable(tasks)[1].Size, 304u);
    EXPECT_EQ(TCTaskListTestPeer::ProcTable(tasks)[1].ThreadId, 4u);
    EXPECT_STREQ(TCTaskListTestPeer::ProcTable(tasks)[1].ExeFile, "Beta");
    EXPECT_EQ(TCTaskListTestPeer::ThreadTable(tasks)[2].threadId, 6u);
    EXPECT_EQ(TCTaskListTestPeer::ThreadTable(tasks)[2].ownerProcessId, 20u);
    EXPECT_NE(TCTaskListTestPeer::Snapshot(tasks), nullptr); // the last process snapshot is kept
    EXPECT_EQ(tasks.Err_().Code, 0);
    EXPECT_EQ(tasks.Err_().CallPath.View(), "");
}

// Matching ignores case but needs the whole name, and the first match wins. Both spellings of beta
// give index 1, while the prefix "bet", an empty name and an unknown name give -1.
TEST_F(TaskListTest, SetTaskNameIgnoresCaseAndFindsTheFirst)
{
    source.processes = {MakeProcessEntry(10, "alpha"), MakeProcessEntry(20, "Beta"),
                        MakeProcessEntry(30, "beta"), MakeProcessEntry(40, "\xC9t\xE9")};
    TCTaskList tasks(Environment());
    tasks.FInit(1, 0, 1);

    const std::vector<std::pair<std::string, int>> rows = {
        {"BETA", 1}, {"beta", 1}, {"ALPHA", 0}, {"\xE9T\xC9", 3}, {"delta", -1}, {"", -1}, {"bet", -1}};
    for (const auto &[name, index] : rows) {
        tasks.PSetTaskName_(name);
        EXPECT_EQ(tasks.TaskIndex_(), index) << name;
    }
    EXPECT_EQ(source.takes, 2 * static_cast<int>(rows.size())); // a new picture each time
    EXPECT_EQ(tasks.Err_().CallPath.View(), "");
}

// FGetTaskNameList_ relists and hands out the object's own list, the same pointer as
// TaskNameList_.
TEST_F(TaskListTest, NameListIsHandedOutAfterANewPicture)
{
    source.processes = {MakeProcessEntry(1, "init"), MakeProcessEntry(2, std::string(300, 'n'))};
    TCTaskList tasks(Environment());
    tasks.FInit(1, 0, 1);
    const TaskNameList *list = tasks.FGetTaskNameList_();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, tasks.TaskNameList_());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1], std::string(255, 'n')); // 259 in the entry, 255 in the list
    EXPECT_EQ(std::string(TCTaskListTestPeer::ProcTable(tasks)[1].ExeFile).size(), 259u);
}

// The thread table holds 100 entries and the process table 30, and entries beyond that set the
// overflow flags. Thread 1000+i belongs to process 1+i/4, so process 26's first thread, 1100, is
// the 101st and is dropped. Process 25's first thread is 1096, and process 99 is the 32nd process.
TEST_F(TaskListTest, OverflowsAndWhatALaterListingClears)
{
    for (std::uint32_t i = 0; i < 101; ++i)
        source.threads.push_back(MakeThreadEntry(1000 + i, 1 + i / 4));
    for (std::uint32_t pid = 1; pid <= 31; ++pid)
        source.processes.push_back(MakeProcessEntry(pid, "p" + std::to_string(pid)));
    source.processes.push_back(MakeProcessEntry(99, "late")); // owns the 101st thread
    source.threads.push_back(MakeThreadEntry(2000, 99));
    TCTaskList tasks(Environment());
    tasks.FInit(1, 0, 1);

    tasks.PListTask();
    EXPECT_EQ(tasks.ThreadCount_(), 100);
    EXPECT_TRUE(tasks.ThreadOverflow_());
    EXPECT_EQ(tasks.ProcCount_(), 30);
    EXPECT_TRUE(tasks.ProcOverflow_());
    EXPECT_EQ(tasks.TaskNameList_()->size(), 30u);
    EXPECT_EQ(tasks.TaskNameList_()->back(), "p30");
    EXPECT_EQ(tasks.ThreadIds_()[0], 1000u);
    EXPECT_EQ(tasks.ThreadIds_()[24], 1096u);
    EXPECT_EQ(tasks.ThreadIds_()[25], 0u); // its thread 1100 was the 101st

    // A second listing replaces both tables and the name list, and clears the process overflow
    // because only two processes remain.
    source.threads = {MakeThreadEntry(1, 1), MakeThreadEntry(2, 2)};
    source.processes = {MakeProcessEntry(1, "a"), MakeProcessEntry(2, "b")};
    tasks.PListTask();
    EXPECT_EQ(tasks.ProcCount_(), 2);
    EXPECT_FALSE(tasks.ProcOverflow_());
    EXPECT_EQ(tasks.ThreadCount_(), 2);
    EXPECT_TRUE(tasks.ThreadOverflow_()); // stays set until FInit
    EXPECT_EQ(*tasks.TaskNameList_(), (TaskNameList{"a", "b"}));

    tasks.FInit(1, 0, 1);
    EXPECT_FALSE(tasks.ThreadOverflow_());
}

// A snapshot that cannot be taken counts as empty rather than as an error. The tables and list are
// emptied, and every traced log record, written because TraceAll is 1, has code 0.
TEST_F(TaskListTest, FailedSnapshotGivesEmptyTablesAndSuccess)
{
    source.threads = {MakeThreadEntry(1, 1)};
    source.processes = {MakeProcessEntry(1, "a")};
    TCTaskList tasks(Environment());
    tasks.FInit(1, 1, 1);
    tasks.PListTask();
    ASSERT_EQ(tasks.ProcCount_(), 1);

    source.fail = true;
    tasks.PListTask();
    EXPECT_EQ(tasks.ProcCount_(), 0);
    EXPECT_EQ(tasks.ThreadCount_(), 0);
    EXPECT_TRUE(tasks.TaskNameList_()->empty());
    EXPECT_EQ(tasks.Err_().Code, 0);
    for (const LogRecord &r : Log())
        EXPECT_EQ(r.code, 0);
}

// With TraceAll on, every success is logged with its call path. The inner routine is logged before
// its caller, and the path is popped back to empty afterwards.
TEST_F(TaskListTest, TraceAllReportsEachSuccessWithItsPath)
{
    TCTaskList tasks(Environment());
    tasks.FInit(1, 1, 1);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].callPath, "\\FInit");
    // Removing the log lets the next read see only PListTask's records.
    fs::remove(dir.path() / "tasks.LOG");

    tasks.PListTask();
    log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].code, 0);
    EXPECT_EQ(log[0].callPath, "\\PListTask\\_PListTask");
    EXPECT_EQ(log[1].callPath, "\\PListTask");
    EXPECT_EQ(tasks.Err_().CallPath.View(), "");
    // Tracing only writes to the log and shows no message.
    EXPECT_TRUE(messages.empty());
}

// ---- the module ---------------------------------------------------------------

class TaskListModuleTest : public TaskListTest {
protected:
    // Saves the global VGTask and starts each test without one. The destructor deletes whatever
    // the test created and restores the saved pointer.
    TaskListModuleTest() : savedTask_(VGTask) { VGTask = nullptr; }
    ~TaskListModuleTest() override
    {
        delete VGTask;
        VGTask = savedTask_;
    }

private:
    TCTaskList *savedTask_;
};

// StartUp creates and initialises VGTask and fills the module record with the executable's name.
// Success writes nothing to the folder.
TEST_F(TaskListModuleTest, StartUpCreatesVGTaskAndWritesNoLog)
{
    task_list_module::StartUp();
    ASSERT_NE(VGTask, nullptr);
    EXPECT_TRUE(TCTaskListTestPeer::InitOk(*VGTask));
    EXPECT_EQ(VGTask->Err_().Enabled, 1);
    EXPECT_EQ(VGTask->Err_().TraceAll, 0);
    EXPECT_EQ(VGTask->Err_().Err2File, 1);
    EXPECT_EQ(VGTask->Err_().ModuleName.View(), "U_TaskL");
    const TPError &module = task_list_module::ModuleRecord();
    EXPECT_EQ(module.Code, 0);
    EXPECT_EQ(module.ModuleName.View(), "U_TaskL");
    EXPECT_EQ(module.ExeName.View(), "diagnostics_task_list_test");
    EXPECT_EQ(module.CallPath.View(), "");
    EXPECT_TRUE(fs::is_empty(dir.path()));

    TCTaskList *first = VGTask;
    task_list_module::FInit(1, 0, 1); // VGTask exists: kept
    EXPECT_EQ(VGTask, first);
}

// When the creation hook throws, the failure is reported on the module record and VGTask stays
// null. The log is named after the executable rather than the fixture's "tasks", so the module
// FInit refills ExeName before reporting.
TEST_F(TaskListModuleTest, CreationThatThrowsIsReportedOnTheModuleRecord)
{
    const TPError *result = task_list_module::FInit(
        1, 0, 1, []() -> TCTaskList * { throw std::bad_alloc(); });
    EXPECT_EQ(result, &task_list_module::ModuleRecord());
    EXPECT_EQ(result->Code, CodeOf(status::kVGTaskNotCreated));
    EXPECT_EQ(result->SubCode, status::kVGTaskNotCreated.subCode);
    EXPECT_EQ(result->ErrText.View(), "VGTask := TCTaskList.Create");
    EXPECT_EQ(VGTask, nullptr);
    const auto log = ReadLog(dir.path() / "diagnostics_task_list_test.LOG");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].callPath, "\\FInit");
    EXPECT_EQ(log[0].errText, "VGTask := TCTaskList.Create");
}

} // namespace
} // namespace convtaux
