#pragma once
// TCTaskList: a picture of the running tasks (processes), their executable
// names and, for each task, the id of one of its threads.  The tasks are the
// current user's programs that own a message queue of the library, the ones
// a link can reach (a program gets one from LinkErrorReports or as a
// receiver); other processes are never listed.  Every operation
// reports through the object's own status record Err_(), with the
// call-path protocol of <convtaux/status_routines.h>; nothing is thrown out
// of it.
//
//   TCTaskList tasks;                       // uninitialised
//   tasks.FInit(1, 0, 1);                   // report failures to the log file
//   tasks.PSetTaskName_("msg_serv");        // lists, then looks the name up
//   if (tasks.TaskIndex_() >= 0)
//       post_to(tasks.ThreadIds_()[tasks.TaskIndex_()]);
//   const TaskNameList *names = tasks.FGetTaskNameList_();   // lists again
//   for (std::size_t i = 0; names && i < names->size(); ++i)
//       post_to(tasks.ThreadIds_()[i]);     // 0: no thread of it was stored
//
// A listing stores at most 30 tasks (ascending process id) and 100 threads
// (ascending thread id); ProcOverflow_() and ThreadOverflow_() tell when
// more were found.  Names are Windows-1252 ("café" is "caf\xE9").  The public
// operations on a task list whose FInit did not succeed report (3, 1)
// through FInitFail_ and do nothing else.
//
// Callers read the picture through accessors named after its fields, the
// names of the task list's long-standing interface with their trailing
// underscore (Err_(), ProcCount_(), ThreadIds_(), TaskIndex_(), ...), as
// the slot buffer (<convtaux/slot_buffer.h>) and the message link
// (<convtaux/message_link.h>) do.  The fields themselves, the stored
// tables and the system snapshot are the library's: only the task list
// writes them, and their layout is no part of the ABI.  One task list is
// used by one thread at a time.

#include <convtaux/export.h>
#include <convtaux/status_record.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace convtaux {

// One stored task: 304 bytes, of which the size, the thread id found for
// the task and its executable name (zero-terminated) carry values.
struct TTaskEntry {
    std::uint32_t Size;
    std::uint32_t ThreadId;
    char ExeFile[260];
    std::uint8_t Reserved[36];
};
static_assert(sizeof(TTaskEntry) == 304);

// Executable names of the stored tasks, in walk order, duplicates kept.
using TaskNameList = std::vector<std::string>;

// Where a task list takes its pictures from; known inside the library only.
struct TaskListEnvironment;

class CONVTAUX_DIAGNOSTICS_EXPORT TCTaskList {
public:
    static constexpr std::size_t kMaxTasks = 30;
    static constexpr std::size_t kMaxThreads = 100;
    static constexpr std::uint32_t kTaskEntrySize = sizeof(TTaskEntry);

    TCTaskList();
    // Inside the library: pictures from `environment`.
    CONVTAUX_NO_EXPORT explicit TCTaskList(TaskListEnvironment environment);
    ~TCTaskList();
    TCTaskList(const TCTaskList &) = delete;
    TCTaskList &operator=(const TCTaskList &) = delete;

    // Sets the task list up: record from the task list module's record,
    // Enabled and TraceAll as given, an empty name list.  Returns the
    // address of the record (&Err_()).
    TPError *FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File) noexcept;

    // Takes a new picture.
    void PListTask() noexcept;
    // Takes a new picture, then TaskIndex_() := position of the first name
    // equal to `Name` with letter case ignored, or -1.
    void PSetTaskName_(std::string_view Name) noexcept;
    // Takes a new picture and hands out the name list (still owned by the
    // task list), or nullptr when the task list is not initialised.
    const TaskNameList *FGetTaskNameList_() noexcept;

    // The picture, for callers to read.
    const TPError &Err_() const noexcept;
    // The last task walk found more than kMaxTasks tasks.
    bool ProcOverflow_() const noexcept;
    // Tasks stored, 0 to kMaxTasks.
    std::uint8_t ProcCount_() const noexcept;
    // Threads stored, 0 to kMaxThreads.
    std::uint16_t ThreadCount_() const noexcept;
    // A thread walk found more than kMaxThreads threads (since FInit).
    bool ThreadOverflow_() const noexcept;
    // The executable names of the stored tasks; nullptr before FInit.
    const TaskNameList *TaskNameList_() const noexcept;
    // For task i, the id of its first stored thread, or 0.
    const std::array<std::uint32_t, kMaxTasks> &ThreadIds_() const noexcept;
    // Result of the last PSetTaskName_: the task's position, or -1.
    std::int16_t TaskIndex_() const noexcept;

    // The working state and the library's own way to it: defined inside
    // the library, not installed.
    struct CONVTAUX_NO_EXPORT Impl;

private:
    // Internal steps of the operations above.
    CONVTAUX_NO_EXPORT bool FInitFail_() noexcept;
    CONVTAUX_NO_EXPORT void PListTask_() noexcept;
    CONVTAUX_NO_EXPORT bool FFirstTask_(TTaskEntry &Entry);
    CONVTAUX_NO_EXPORT bool FNextTask_(TTaskEntry &Entry);

    CONVTAUX_NO_EXPORT void FillTaskEntry(TTaskEntry &entry) const;
    CONVTAUX_NO_EXPORT void StoreTask(const TTaskEntry &entry);
    CONVTAUX_NO_EXPORT void ListThreads();
    CONVTAUX_NO_EXPORT void ListTasks();

    std::unique_ptr<Impl> impl_;
};

namespace task_list_module {

// The task list module's start-up: its status record ("U_TaskL") set up
// and the module's own task list made, reporting failures to the log file.
// StartLibraryModules() (<convtaux/library_start_up.h>) calls it; a program
// that uses the diagnostics library alone may call it once at its start.
CONVTAUX_DIAGNOSTICS_EXPORT void StartUp() noexcept;

} // namespace task_list_module
} // namespace convtaux
