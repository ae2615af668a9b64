#pragma once
// The task list is public: <convtaux/task_list.h>.  Here, its working state
// and where it takes its pictures from, which the library and its tests set.

#include <convtaux/task_list.h>

#include "diagnostics/status_record.h"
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
    platform::TaskSnapshotSource &Snapshots() const;

    bool InitOk_ = false;
    bool ListOn_ = false;
    std::array<TTaskEntry, kMaxTasks> ProcTable_{};
    std::array<platform::ThreadEntry, kMaxThreads> ThreadTable_{};
    platform::ProcessEntry ProcEntry_{};
    std::unique_ptr<platform::TaskSnapshot> Snapshot_;
    TaskListEnvironment environment_;
};

} // namespace convtaux
