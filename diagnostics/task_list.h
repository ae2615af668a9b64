#pragma once
// The task list is public: <convtaux/task_list.h>.  Here, its working state
// and where it takes its pictures from, which the library and its tests set.
//
//   TCTaskList::Impl &state = TCTaskList::Impl::Of(tasks);
//   state.TaskIndex_ = -1;                  // only the task list writes it

#include <convtaux/task_list.h>

#include <convtaux/status_record.h>
#include "platform/posix/task_snapshot.h"

#include <functional>

namespace convtaux {

// Where a task list takes its pictures from and how it makes its name list;
// tests replace them to make a snapshot or the set-up fail.
struct TaskListEnvironment {
    platform::TaskSnapshotSource *snapshots = nullptr;                 // null: /proc
    std::function<std::unique_ptr<TaskNameList>()> createNameList;     // empty: a new list
    std::function<void(TaskNameList &)> setUpNameList;                 // empty: clear it
};

struct TCTaskList::Impl {
    static Impl &Of(TCTaskList &tasks) noexcept { return *tasks.impl_; }
    static const Impl &Of(const TCTaskList &tasks) noexcept { return *tasks.impl_; }
    // The internal listing step on its own (for tests).
    static void PListTask_(TCTaskList &tasks) noexcept { tasks.PListTask_(); }

    platform::TaskSnapshotSource &Snapshots() const;

    // The picture, read through the task list's accessors.
    TPError Err_{};
    bool ProcOverflow_ = false;
    std::uint8_t ProcCount_ = 0;
    std::uint16_t ThreadCount_ = 0;
    bool ThreadOverflow_ = false;
    std::unique_ptr<TaskNameList> TaskNameList_;
    std::array<std::uint32_t, kMaxTasks> ThreadIds_{};
    std::int16_t TaskIndex_ = 0;

    bool InitOk_ = false;
    bool ListOn_ = false;
    std::array<TTaskEntry, kMaxTasks> ProcTable_{};
    std::array<platform::ThreadEntry, kMaxThreads> ThreadTable_{};
    platform::ProcessEntry ProcEntry_{};
    std::unique_ptr<platform::TaskSnapshot> Snapshot_;
    TaskListEnvironment environment_;
};

} // namespace convtaux
