#pragma once
// Pictures of the running tasks (processes) and their threads, taken from
// /proc.
//
// The tasks of the machine, as this system sees them (SystemTaskSnapshotSource):
// the processes of the current user that have a thread-message queue
// (thread_messages.h), that is, the processes a link can post to.  Their
// threads are the queue-owning threads.  Kernel threads, other users'
// processes and processes without a queue are never listed.  A snapshot is taken whole when it is created and then walked
// entry by entry, first/next, the way the task list expects:
//
//   auto snapshot = SystemTaskSnapshotSource().Take(kSnapAll);
//   ProcessEntry p{};  p.size = sizeof p;
//   for (bool ok = snapshot && snapshot->FirstProcess(p); ok; ok = snapshot->NextProcess(p))
//       use(p.processId, p.exeFile);    // 1 "systemd", 2 "kthreadd", ...
//
// Processes come in ascending process id, threads in ascending thread id.
// The list of processes is taken with the snapshot; their threads are read
// on the first thread walk and each name when the process walk reaches it.
// A process that has ended by then is left out.  The
// executable name is the file-name part of /proc/PID/exe, else the
// process's comm name, in Windows-1252, at most 259 bytes, zero-terminated.
// A walk fails (returns false) when the entry's size field is smaller than
// the entry, or when the walk is over.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace convtaux::platform {

// One thread of a snapshot: 28 bytes.  Only size, threadId and
// ownerProcessId carry values; the other fields are zero.
struct ThreadEntry {
    std::uint32_t size;
    std::uint32_t usageCount;
    std::uint32_t threadId;
    std::uint32_t ownerProcessId;
    std::int32_t basePriority;
    std::int32_t priorityDelta;
    std::uint32_t flags;
};
static_assert(sizeof(ThreadEntry) == 28);

// One process of a snapshot: 296 bytes.  Only size, processId and exeFile
// carry values; the other fields are zero.
struct ProcessEntry {
    static constexpr std::size_t kExeFileSize = 260;
    std::uint32_t size;
    std::uint32_t usageCount;
    std::uint32_t processId;
    std::uint32_t defaultHeapId;
    std::uint32_t moduleId;
    std::uint32_t threadCount;
    std::uint32_t parentProcessId;
    std::int32_t priorityClassBase;
    std::uint32_t flags;
    char exeFile[kExeFileSize];
};
static_assert(sizeof(ProcessEntry) == 296);

// What a snapshot holds.  Heap lists and modules are accepted and ignored.
inline constexpr std::uint32_t kSnapHeapList = 1;
inline constexpr std::uint32_t kSnapProcess = 2;
inline constexpr std::uint32_t kSnapThread = 4;
inline constexpr std::uint32_t kSnapModule = 8;
inline constexpr std::uint32_t kSnapAll = 15;

class TaskSnapshot {
public:
    virtual ~TaskSnapshot() = default;
    virtual bool FirstThread(ThreadEntry &entry) = 0;
    virtual bool NextThread(ThreadEntry &entry) = 0;
    virtual bool FirstProcess(ProcessEntry &entry) = 0;
    virtual bool NextProcess(ProcessEntry &entry) = 0;
};

// A snapshot of entries given in advance, walked in the order given.
class FixedTaskSnapshot : public TaskSnapshot {
public:
    FixedTaskSnapshot(std::vector<ThreadEntry> threads, std::vector<ProcessEntry> processes);
    bool FirstThread(ThreadEntry &entry) override;
    bool NextThread(ThreadEntry &entry) override;
    bool FirstProcess(ProcessEntry &entry) override;
    bool NextProcess(ProcessEntry &entry) override;

private:
    std::vector<ThreadEntry> threads_;
    std::vector<ProcessEntry> processes_;
    std::size_t nextThread_ = 0;
    std::size_t nextProcess_ = 0;
};

class TaskSnapshotSource {
public:
    virtual ~TaskSnapshotSource() = default;
    // A new snapshot of what `flags` asks for, or nullptr when none can be taken.
    virtual std::unique_ptr<TaskSnapshot> Take(std::uint32_t flags) = 0;
};

// Snapshots read from a /proc tree ("/proc" normally; tests give a folder
// laid out the same way: NUMBER/exe, NUMBER/comm, NUMBER/task/NUMBER).
class ProcTaskSnapshotSource : public TaskSnapshotSource {
public:
    explicit ProcTaskSnapshotSource(std::string procRoot = "/proc");
    std::unique_ptr<TaskSnapshot> Take(std::uint32_t flags) override;

private:
    std::string procRoot_;
};

// The processes of the current user that own a live thread-message queue, in
// ascending process id, and their queue-owning threads, in ascending thread
// id; names and thread-to-process links read from `procRoot`.
class QueueOwnerTaskSnapshotSource : public TaskSnapshotSource {
public:
    explicit QueueOwnerTaskSnapshotSource(std::string procRoot = "/proc");
    std::unique_ptr<TaskSnapshot> Take(std::uint32_t flags) override;

private:
    std::string procRoot_;
};

// The tasks of this machine: a QueueOwnerTaskSnapshotSource on /proc.
TaskSnapshotSource &SystemTaskSnapshotSource();

// A process entry for `processId` named `exeName` (Windows-1252, cut to 259).
ProcessEntry MakeProcessEntry(std::uint32_t processId, const std::string &exeName);
// A thread entry for `threadId` of `ownerProcessId`.
ThreadEntry MakeThreadEntry(std::uint32_t threadId, std::uint32_t ownerProcessId);

} // namespace convtaux::platform
