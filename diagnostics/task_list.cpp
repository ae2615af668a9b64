/*
 * TCTaskList lists running processes through task snapshots, keeps their names, entries and first
 * thread IDs in tables inside impl_, and reports each call's outcome through its status record
 * Err_. FInit must succeed first; every later entry asks FInitFail_, which reports and refuses
 * while it has not. Each entry pushes its name on Err_'s CallPath, and FSetError reports and pops
 * it back. PListTask_ takes a thread snapshot and then a process snapshot, pairing each process
 * with the first thread it owns. PSetTaskName_ and FGetTaskNameList_ list again before using the
 * names.
 */
#include "diagnostics/task_list.h"

#include <convtaux/error_report_link.h>
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list_module.h"
#include "diagnostics/task_list_status.h"
#include "platform/text/codepage_1252.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace convtaux {
namespace {

std::string MessageOf(const std::exception &e)
{
    // The exception text is converted to Windows-1252 and cut to the capacity of a status string.
    std::string text = platform::Utf8ToCp1252(e.what());
    if (text.size() > kShortStringCapacity)
        text.resize(kShortStringCapacity);
    return text;
}

} // namespace

TCTaskList::TCTaskList() : impl_(std::make_unique<Impl>()) {}

// Delegates first so impl_ exists, then stores the environment.
TCTaskList::TCTaskList(TaskListEnvironment environment) : TCTaskList()
{
    impl_->environment_ = std::move(environment);
}

TCTaskList::~TCTaskList() = default;

const TPError &TCTaskList::Err_() const noexcept { return impl_->Err_; }
bool TCTaskList::ProcOverflow_() const noexcept { return impl_->ProcOverflow_; }
std::uint8_t TCTaskList::ProcCount_() const noexcept { return impl_->ProcCount_; }
std::uint16_t TCTaskList::ThreadCount_() const noexcept { return impl_->ThreadCount_; }
bool TCTaskList::ThreadOverflow_() const noexcept { return impl_->ThreadOverflow_; }
const TaskNameList *TCTaskList::TaskNameList_() const noexcept { return impl_->TaskNameList_.get(); }
std::int16_t TCTaskList::TaskIndex_() const noexcept { return impl_->TaskIndex_; }

const std::array<std::uint32_t, TCTaskList::kMaxTasks> &TCTaskList::ThreadIds_() const noexcept
{
    return impl_->ThreadIds_;
}

platform::TaskSnapshotSource &TCTaskList::Impl::Snapshots() const
{
    // The system snapshot source is used when the environment supplies none.
    return environment_.snapshots != nullptr ? *environment_.snapshots
                                             : platform::SystemTaskSnapshotSource();
}

TPError *TCTaskList::FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File) noexcept
{
    PInitObjectErr(task_list_module::ModuleRecord(), impl_->Err_, "TCTaskList", Err2File, "");
    // PInitObjectErr leaves Enabled and TraceAll untouched, so they are set here. An Err2File of 0
    // also installs the message hook.
    impl_->Err_.Enabled = Enabled;
    impl_->Err_.TraceAll = TraceAll;
    if (Err2File == 0)
        PSetMsgHook();
    const std::uint8_t level = FPushProc(impl_->Err_, "FInit");

    try {
        // A factory that returns null is treated like a failed allocation: bad_alloc is thrown and
        // reported as kNameListNotCreated.
        impl_->TaskNameList_ = impl_->environment_.createNameList ? impl_->environment_.createNameList()
                                                    : std::make_unique<TaskNameList>();
        if (!impl_->TaskNameList_)
            throw std::bad_alloc();
    } catch (...) {
        FSetError(level, impl_->Err_, task_list_status::kNameListNotCreated,
                  "_TaskNameList := TStringList.Create");
        return &impl_->Err_;
    }

    try {
        // The list is unsorted and keeps duplicates by nature.
        if (impl_->environment_.setUpNameList)
            impl_->environment_.setUpNameList(*impl_->TaskNameList_);
        else
            impl_->TaskNameList_->clear();
        // Each FInit starts with empty counts, clear overflow flags and no snapshot, and enables
        // listing.
        impl_->ProcOverflow_ = false;
        impl_->ProcCount_ = 0;
        impl_->ThreadOverflow_ = false;
        impl_->ThreadCount_ = 0;
        impl_->Snapshot_.reset();
        impl_->ListOn_ = true;
    } catch (const std::exception &e) {
        FSetError(level, impl_->Err_, task_list_status::kExceptionCaught, MessageOf(e));
        return &impl_->Err_;
    } catch (...) {
        FSetError(level, impl_->Err_, task_list_status::kExceptionCaught, "unknown exception");
        return &impl_->Err_;
    }

    // InitOk_ is set only here, after every step has succeeded.
    impl_->InitOk_ = true;
    FSetError(level, impl_->Err_, kSucceeded, "");
    return &impl_->Err_;
}

bool TCTaskList::FInitFail_() noexcept
{
    const std::uint8_t level = FPushProc(impl_->Err_, "_FInitFail");
    // Once initialised, the pushed name is popped without any report. Otherwise kNotInitialised is
    // reported and true is returned.
    if (impl_->InitOk_) {
        PPopProc(impl_->Err_, level);
        return false;
    }
    FSetError(level, impl_->Err_, task_list_status::kNotInitialised, "");
    return true;
}

void TCTaskList::FillTaskEntry(TTaskEntry &entry) const
{
    // ThreadId is the first listed thread owned by the current process, and stays 0 when there is
    // none or no threads are listed.
    entry.ThreadId = 0;
    for (std::size_t i = 0; i < impl_->ThreadCount_; ++i) {
        if (impl_->ThreadTable_[i].ownerProcessId == impl_->ProcEntry_.processId) {
            entry.ThreadId = impl_->ThreadTable_[i].threadId;
            break;
        }
    }
    const char *name = impl_->ProcEntry_.exeFile;
    // The length is capped at one less than the source array's size, so a name without a
    // terminator is still cut and terminated.
    const std::size_t length = ::strnlen(name, sizeof impl_->ProcEntry_.exeFile - 1);
    std::memcpy(entry.ExeFile, name, length);
    entry.ExeFile[length] = '\0';
}

bool TCTaskList::FFirstTask_(TTaskEntry &Entry)
{
    // The old snapshot is released before the new one is taken. Entry is filled even when no
    // process was fetched.
    impl_->Snapshot_.reset();
    impl_->Snapshot_ = impl_->Snapshots().Take(platform::kSnapAll);
    impl_->ProcEntry_.size = sizeof(platform::ProcessEntry);
    const bool fetched = impl_->Snapshot_ != nullptr && impl_->Snapshot_->FirstProcess(impl_->ProcEntry_);
    FillTaskEntry(Entry);
    return fetched;
}

bool TCTaskList::FNextTask_(TTaskEntry &Entry)
{
    impl_->ProcEntry_.size = sizeof(platform::ProcessEntry);
    const bool fetched = impl_->Snapshot_ != nullptr && impl_->Snapshot_->NextProcess(impl_->ProcEntry_);
    FillTaskEntry(Entry);
    return fetched;
}

void TCTaskList::StoreTask(const TTaskEntry &entry)
{
    const std::size_t i = impl_->ProcCount_;
    // Called only while ProcCount_ is below kMaxTasks. The name is stored cut to
    // kShortStringCapacity.
    impl_->ProcTable_[i] = entry;
    impl_->ThreadIds_[i] = entry.ThreadId;
    const std::size_t length = ::strnlen(entry.ExeFile, sizeof entry.ExeFile);
    impl_->TaskNameList_->emplace_back(entry.ExeFile, std::min(length, kShortStringCapacity));
    impl_->ProcCount_ = static_cast<std::uint8_t>(i + 1);
}

void TCTaskList::ListThreads()
{
    // Threads are listed before tasks so that FillTaskEntry can find each process's thread. At
    // kMaxThreads listing stops, ThreadOverflow_ is set, and the partial count is kept.
    std::unique_ptr<platform::TaskSnapshot> snapshot = impl_->Snapshots().Take(platform::kSnapAll);
    platform::ThreadEntry entry{};
    entry.size = sizeof entry;
    std::size_t count = 0;
    if (snapshot != nullptr && snapshot->FirstThread(entry)) {
        do {
            if (count == kMaxThreads) {
                impl_->ThreadOverflow_ = true;
                break;
            }
            impl_->ThreadTable_[count++] = entry;
        } while (snapshot->NextThread(entry));
    }
    impl_->ThreadCount_ = static_cast<std::uint16_t>(count);
}

void TCTaskList::ListTasks()
{
    TTaskEntry entry{};
    entry.Size = kTaskEntrySize;
    impl_->ProcOverflow_ = false;
    impl_->TaskNameList_->clear();
    impl_->ProcCount_ = 0;
    // The first entry goes into the empty table unchecked. Each later entry stops the listing at
    // kMaxTasks with ProcOverflow_ set.
    if (FFirstTask_(entry))
        StoreTask(entry);
    while (FNextTask_(entry)) {
        if (impl_->ProcCount_ == kMaxTasks) {
            impl_->ProcOverflow_ = true;
            break;
        }
        StoreTask(entry);
    }
}

void TCTaskList::PListTask_() noexcept
{
    if (FInitFail_())
        return;
    const std::uint8_t level = FPushProc(impl_->Err_, "_PListTask");
    // With ListOn_ false the tables are left as they are and success is reported.
    if (impl_->ListOn_) {
        try {
            ListThreads();
            ListTasks();
        } catch (const std::exception &e) {
            // Only an allocation can fail here; keep the counts true to the tables.
            impl_->ProcCount_ = static_cast<std::uint8_t>(impl_->TaskNameList_->size());
            FSetError(level, impl_->Err_, task_list_status::kExceptionCaught, MessageOf(e));
            return;
        } catch (...) {
            impl_->ProcCount_ = static_cast<std::uint8_t>(impl_->TaskNameList_->size());
            FSetError(level, impl_->Err_, task_list_status::kExceptionCaught,
                      "unknown exception");
            return;
        }
    }
    FSetError(level, impl_->Err_, kSucceeded, "");
}

void TCTaskList::PListTask() noexcept
{
    if (FInitFail_())
        return;
    // PListTask_ reports under its own name, then this call reports under "PListTask".
    const std::uint8_t level = FPushProc(impl_->Err_, "PListTask");
    PListTask_();
    FSetError(level, impl_->Err_, kSucceeded, "");
}

void TCTaskList::PSetTaskName_(std::string_view Name) noexcept
{
    if (FInitFail_())
        return;
    const std::uint8_t level = FPushProc(impl_->Err_, "_PSetTaskName");
    PListTask_();
    // The name is cut the same way stored names are. The search is case-insensitive in
    // Windows-1252, takes the first match, and leaves TaskIndex_ at -1 when none matches.
    Name = Name.substr(0, std::min(Name.size(), kShortStringCapacity));
    impl_->TaskIndex_ = -1;
    for (std::size_t i = 0; i < impl_->TaskNameList_->size(); ++i) {
        if (platform::Cp1252EqualIgnoringCase((*impl_->TaskNameList_)[i], Name)) {
            impl_->TaskIndex_ = static_cast<std::int16_t>(i);
            break;
        }
    }
    FSetError(level, impl_->Err_, kSucceeded, "");
}

const TaskNameList *TCTaskList::FGetTaskNameList_() noexcept
{
    if (FInitFail_())
        return nullptr;
    const std::uint8_t level = FPushProc(impl_->Err_, "_FGetTaskNameList");
    PListTask_();
    // The list is owned by impl_. Its contents change on each new listing, and null is returned
    // when the list is not initialised.
    const TaskNameList *list = impl_->TaskNameList_.get();
    FSetError(level, impl_->Err_, kSucceeded, "");
    return list;
}

} // namespace convtaux
