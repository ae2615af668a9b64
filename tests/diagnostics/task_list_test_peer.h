#pragma once
// What tests look at inside a TCTaskList beyond its public picture: the
// set-up flags, the stored tables, the held snapshot, and the listing step
// run on its own, through the library's own way in (TCTaskList::Impl).
//
//   TCTaskList tasks(environment);
//   tasks.FInit(1, 0, 1);
//   EXPECT_TRUE(TCTaskListTestPeer::InitOk(tasks));
//   EXPECT_STREQ(TCTaskListTestPeer::ProcTable(tasks)[1].ExeFile, "Beta");

#include "diagnostics/task_list.h"

namespace convtaux {

class TCTaskListTestPeer {
public:
    static bool InitOk(const TCTaskList &tasks) { return TCTaskList::Impl::Of(tasks).InitOk_; }
    static bool ListOn(const TCTaskList &tasks) { return TCTaskList::Impl::Of(tasks).ListOn_; }
    static const std::array<TTaskEntry, TCTaskList::kMaxTasks> &ProcTable(const TCTaskList &tasks)
    {
        return TCTaskList::Impl::Of(tasks).ProcTable_;
    }
    static const std::array<platform::ThreadEntry, TCTaskList::kMaxThreads> &ThreadTable(const TCTaskList &tasks)
    {
        return TCTaskList::Impl::Of(tasks).ThreadTable_;
    }
    static const platform::TaskSnapshot *Snapshot(const TCTaskList &tasks)
    {
        return TCTaskList::Impl::Of(tasks).Snapshot_.get();
    }
    // The record, to set it as a test needs it.
    static TPError &Err(TCTaskList &tasks) { return TCTaskList::Impl::Of(tasks).Err_; }
    static void PListTask_(TCTaskList &tasks) { TCTaskList::Impl::PListTask_(tasks); }
};

} // namespace convtaux
