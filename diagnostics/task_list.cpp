#include "diagnostics/task_list.h"

#include "diagnostics/error_report_link.h"
#include "diagnostics/status_dispatch.h"
#include "diagnostics/status_routines.h"
#include "diagnostics/task_list_module.h"
#include "platform/codepage_1252.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace convtaux {
namespace {

constexpr std::size_t kNameCapacity = 255; // a name is a full short string

std::string MessageOf(const std::exception &e)
{
    std::string text = platform::Utf8ToCp1252(e.what());
    if (text.size() > kNameCapacity)
        text.resize(kNameCapacity);
    return text;
}

} // namespace

TCTaskList::TCTaskList() = default;

TCTaskList::TCTaskList(TaskListEnvironment environment) : environment_(std::move(environment)) {}

platform::TaskSnapshotSource &TCTaskList::Snapshots() const
{
    return environment_.snapshots != nullptr ? *environment_.snapshots
                                             : platform::SystemTaskSnapshotSource();
}

TPError *TCTaskList::FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File) noexcept
{
    PInitObjectErr(task_list_module::ModuleRecord(), _Err, "TCTaskList", Err2File, "");
    _Err.Enabled = Enabled;
    _Err.TraceAll = TraceAll;
    if (Err2File == 0)
        PSetMsgHook();
    const std::uint8_t level = FPushProc(_Err, "FInit");

    try {
        _TaskNameList = environment_.createNameList ? environment_.createNameList()
                                                    : std::make_unique<TaskNameList>();
        if (!_TaskNameList)
            throw std::bad_alloc();
    } catch (...) {
        FSetError(level, _Err, 8, "_TaskNameList := TStringList.Create", 2);
        return &_Err;
    }

    try {
        // The list is unsorted and keeps duplicates by nature.
        if (environment_.setUpNameList)
            environment_.setUpNameList(*_TaskNameList);
        else
            _TaskNameList->clear();
        _ProcOverflow = false;
        _ProcCount = 0;
        _ThreadOverflow = false;
        _ThreadCount = 0;
        _Snapshot.reset();
        _ListOn = true;
    } catch (const std::exception &e) {
        FSetError(level, _Err, 2, MessageOf(e), 0);
        return &_Err;
    } catch (...) {
        FSetError(level, _Err, 2, "unknown exception", 0);
        return &_Err;
    }

    _InitOk = true;
    FSetError(level, _Err, 0, "", 0);
    return &_Err;
}

bool TCTaskList::_FInitFail() noexcept
{
    const std::uint8_t level = FPushProc(_Err, "_FInitFail");
    if (_InitOk) {
        PPopProc(_Err, level);
        return false;
    }
    FSetError(level, _Err, 3, "", 1);
    return true;
}

void TCTaskList::FillTaskEntry(TTaskEntry &entry) const
{
    entry.ThreadId = 0;
    for (std::size_t i = 0; i < _ThreadCount; ++i) {
        if (_ThreadTable[i].ownerProcessId == _ProcEntry.processId) {
            entry.ThreadId = _ThreadTable[i].threadId;
            break;
        }
    }
    const char *name = _ProcEntry.exeFile;
    const std::size_t length = ::strnlen(name, sizeof _ProcEntry.exeFile - 1);
    std::memcpy(entry.ExeFile, name, length);
    entry.ExeFile[length] = '\0';
}

bool TCTaskList::_FFirstTask(TTaskEntry &Entry)
{
    _Snapshot.reset();
    _Snapshot = Snapshots().Take(platform::kSnapAll);
    _ProcEntry.size = sizeof(platform::ProcessEntry);
    const bool fetched = _Snapshot != nullptr && _Snapshot->FirstProcess(_ProcEntry);
    FillTaskEntry(Entry);
    return fetched;
}

bool TCTaskList::_FNextTask(TTaskEntry &Entry)
{
    _ProcEntry.size = sizeof(platform::ProcessEntry);
    const bool fetched = _Snapshot != nullptr && _Snapshot->NextProcess(_ProcEntry);
    FillTaskEntry(Entry);
    return fetched;
}

void TCTaskList::StoreTask(const TTaskEntry &entry)
{
    const std::size_t i = _ProcCount;
    _ProcTable[i] = entry;
    _ThreadIds[i] = entry.ThreadId;
    const std::size_t length = ::strnlen(entry.ExeFile, sizeof entry.ExeFile);
    _TaskNameList->emplace_back(entry.ExeFile, std::min(length, kNameCapacity));
    _ProcCount = static_cast<std::uint8_t>(i + 1);
}

void TCTaskList::ListThreads()
{
    std::unique_ptr<platform::TaskSnapshot> snapshot = Snapshots().Take(platform::kSnapAll);
    platform::ThreadEntry entry{};
    entry.size = sizeof entry;
    std::size_t count = 0;
    if (snapshot != nullptr && snapshot->FirstThread(entry)) {
        do {
            if (count == kMaxThreads) {
                _ThreadOverflow = true;
                break;
            }
            _ThreadTable[count++] = entry;
        } while (snapshot->NextThread(entry));
    }
    _ThreadCount = static_cast<std::uint16_t>(count);
}

void TCTaskList::ListTasks()
{
    TTaskEntry entry{};
    entry.Size = kTaskEntrySize;
    _ProcOverflow = false;
    _TaskNameList->clear();
    _ProcCount = 0;
    if (_FFirstTask(entry))
        StoreTask(entry);
    while (_FNextTask(entry)) {
        if (_ProcCount == kMaxTasks) {
            _ProcOverflow = true;
            break;
        }
        StoreTask(entry);
    }
}

void TCTaskList::_PListTask() noexcept
{
    if (_FInitFail())
        return;
    const std::uint8_t level = FPushProc(_Err, "_PListTask");
    if (_ListOn) {
        try {
            ListThreads();
            ListTasks();
        } catch (const std::exception &e) {
            // Only an allocation can fail here; keep the counts true to the tables.
            _ProcCount = static_cast<std::uint8_t>(_TaskNameList->size());
            FSetError(level, _Err, 2, MessageOf(e), 0);
            return;
        } catch (...) {
            _ProcCount = static_cast<std::uint8_t>(_TaskNameList->size());
            FSetError(level, _Err, 2, "unknown exception", 0);
            return;
        }
    }
    FSetError(level, _Err, 0, "", 0);
}

void TCTaskList::PListTask() noexcept
{
    if (_FInitFail())
        return;
    const std::uint8_t level = FPushProc(_Err, "PListTask");
    _PListTask();
    FSetError(level, _Err, 0, "", 0);
}

void TCTaskList::_PSetTaskName(std::string_view Name) noexcept
{
    if (_FInitFail())
        return;
    const std::uint8_t level = FPushProc(_Err, "_PSetTaskName");
    _PListTask();
    Name = Name.substr(0, std::min(Name.size(), kNameCapacity));
    _TaskIndex = -1;
    for (std::size_t i = 0; i < _TaskNameList->size(); ++i) {
        if (platform::Cp1252EqualIgnoringCase((*_TaskNameList)[i], Name)) {
            _TaskIndex = static_cast<std::int16_t>(i);
            break;
        }
    }
    FSetError(level, _Err, 0, "", 0);
}

const TaskNameList *TCTaskList::_FGetTaskNameList() noexcept
{
    if (_FInitFail())
        return nullptr;
    const std::uint8_t level = FPushProc(_Err, "_FGetTaskNameList");
    _PListTask();
    const TaskNameList *list = _TaskNameList.get();
    FSetError(level, _Err, 0, "", 0);
    return list;
}

} // namespace convtaux
