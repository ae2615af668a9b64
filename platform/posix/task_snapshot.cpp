/*
 * Builds task snapshots from fixed lists or from a /proc-style tree and walks them with Fetch,
 * which hands out one entry per call and keeps the caller's size field. ProcTaskSnapshotSource
 * lists every numeric folder of the tree; QueueOwnerTaskSnapshotSource starts from the live
 * thread-message queues, finds each thread's process through its status file and hands those
 * threads in ready-made. Both yield a ProcTaskSnapshot, which reads names as the process walk
 * reaches them and, unless given, threads on the first thread walk. Each First call resets its
 * walk's position, so a walk can be repeated.
 */
#include "platform/posix/task_snapshot.h"

#include "platform/text/codepage_1252.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/file_io.h"
#include "platform/posix/thread_messages.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace convtaux::platform {
namespace {

// Opens a directory and closes it again on every way out.
class Directory {
public:
    explicit Directory(const std::string &path) : dir_(::opendir(path.c_str())) {}
    ~Directory()
    {
        if (dir_ != nullptr)
            ::closedir(dir_);
    }
    Directory(const Directory &) = delete;
    Directory &operator=(const Directory &) = delete;
    bool ok() const { return dir_ != nullptr; }
    // Gives the next entry's name, "." and ".." included, or null at the end; the pointer is only
    // good until the next readdir on this stream.
    const char *Next()
    {
        const dirent *entry = ::readdir(dir_);
        return entry == nullptr ? nullptr : entry->d_name;
    }

private:
    DIR *dir_;
};

// The numeric entries of a folder ("123"), ascending; false if it cannot be read.
bool NumericEntries(const std::string &path, std::vector<std::uint32_t> &ids)
{
    // Appends to `ids` without clearing it, then sorts the whole vector.
    Directory dir(path);
    if (!dir.ok())
        return false;
    while (const char *name = dir.Next()) {
        const std::string_view text(name);
        std::uint32_t id = 0;
        // from_chars must take the whole name, so ".", "..", "self" and "12a" are dropped, as is a
        // number too big for 32 bits.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return true;
}

bool ReadLink(const std::string &path, std::string &target)
{
    char buffer[4096];
    // readlink adds no terminating zero, so only the returned length is used.
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0)
        return false;
    target.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ReadSmallFile(const std::string &path, std::string &content)
{
    const auto file = OpenFile(path, O_RDONLY | O_CLOEXEC);
    if (!file)
        return false;
    char buffer[256];
    // A single read: the content is whatever it returns, at most 256 bytes.
    const auto n = SystemCall("read", [&] { return ::read(file->get(), buffer, sizeof buffer); });
    if (!n)
        return false;
    content.assign(buffer, static_cast<std::size_t>(*n));
    return true;
}

// The name a process is listed under, or false when it has gone.
bool ExecutableNameOf(const std::string &processFolder, std::string &name)
{
    std::string target;
    if (ReadLink(processFolder + "/exe", target)) {
        // The kernel appends " (deleted)" to the link of a program whose file was removed;
        // "/opt/app/srv (deleted)" leaves "srv".
        constexpr std::string_view deleted = " (deleted)";
        if (target.size() > deleted.size() && target.ends_with(deleted))
            target.resize(target.size() - deleted.size());
        name = FileNamePart(target);
        if (!name.empty())
            return true;
    }
    // When the link cannot be read or names nothing, the comm file is used; it ends in a newline.
    if (!ReadSmallFile(processFolder + "/comm", name))
        return false;
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return true;
}

} // namespace

ProcessEntry MakeProcessEntry(std::uint32_t processId, const std::string &exeName)
{
    ProcessEntry entry{};
    entry.size = sizeof entry;
    entry.processId = processId;
    // Cut to leave room for the zero: a 300-byte name keeps bytes 0 to 258 and exeFile[259] is
    // '\0'.
    const std::size_t n = std::min(exeName.size(), ProcessEntry::kExeFileSize - 1);
    std::memcpy(entry.exeFile, exeName.data(), n);
    entry.exeFile[n] = '\0';
    return entry;
}

ThreadEntry MakeThreadEntry(std::uint32_t threadId, std::uint32_t ownerProcessId)
{
    ThreadEntry entry{};
    entry.size = sizeof entry;
    entry.threadId = threadId;
    entry.ownerProcessId = ownerProcessId;
    return entry;
}

FixedTaskSnapshot::FixedTaskSnapshot(std::vector<ThreadEntry> threads, std::vector<ProcessEntry> processes)
    : threads_(std::move(threads)), processes_(std::move(processes))
{
}

namespace {

// Copies the next entry into `entry`, keeping the caller's size field.
template <class Entry>
bool Fetch(const std::vector<Entry> &entries, std::size_t &next, Entry &entry)
{
    // A caller whose size field is smaller than the entry gets false and no copy, as does one past
    // the end; `next` moves only when an entry is copied.
    if (entry.size < sizeof(Entry) || next >= entries.size())
        return false;
    // The stored entry's size overwrites the caller's, so the caller's value is put back after the
    // copy.
    const std::uint32_t size = entry.size;
    entry = entries[next++];
    entry.size = size;
    return true;
}

} // namespace

bool FixedTaskSnapshot::FirstThread(ThreadEntry &entry)
{
    nextThread_ = 0;
    return Fetch(threads_, nextThread_, entry);
}

bool FixedTaskSnapshot::NextThread(ThreadEntry &entry) { return Fetch(threads_, nextThread_, entry); }

bool FixedTaskSnapshot::FirstProcess(ProcessEntry &entry)
{
    nextProcess_ = 0;
    return Fetch(processes_, nextProcess_, entry);
}

bool FixedTaskSnapshot::NextProcess(ProcessEntry &entry) { return Fetch(processes_, nextProcess_, entry); }

namespace {

// The processes of a /proc tree as listed when the snapshot was taken.  The
// threads are read on the first thread walk, the names as the process walk
// reaches them.
class ProcTaskSnapshot : public TaskSnapshot {
public:
    ProcTaskSnapshot(std::string procRoot, std::vector<std::uint32_t> processIds, std::uint32_t flags)
        : procRoot_(std::move(procRoot)), processIds_(std::move(processIds)), flags_(flags)
    {
    }
    // A snapshot whose threads are given rather than read from the tree.
    ProcTaskSnapshot(std::string procRoot, std::vector<std::uint32_t> processIds, std::uint32_t flags,
                     std::vector<ThreadEntry> threads)
        : ProcTaskSnapshot(std::move(procRoot), std::move(processIds), flags)
    {
        // Marked read so FirstThread never scans the tree; the given threads are kept only with
        // kSnapThread, else the thread walk is empty.
        threadsRead_ = true;
        if (flags_ & kSnapThread)
            threads_ = std::move(threads);
    }

    bool FirstThread(ThreadEntry &entry) override
    {
        if (!threadsRead_)
            ReadThreads();
        nextThread_ = 0;
        return Fetch(threads_, nextThread_, entry);
    }
    bool NextThread(ThreadEntry &entry) override { return Fetch(threads_, nextThread_, entry); }

    bool FirstProcess(ProcessEntry &entry) override
    {
        nextProcess_ = 0;
        return NextProcess(entry);
    }

    // Names are read one process at a time, so a walk that stops early reads
    // no more than it uses.
    bool NextProcess(ProcessEntry &entry) override
    {
        // Without kSnapProcess every process walk is empty.
        if (entry.size < sizeof(ProcessEntry) || !(flags_ & kSnapProcess))
            return false;
        while (nextProcess_ < processIds_.size()) {
            const std::uint32_t pid = processIds_[nextProcess_++];
            std::string name;
            if (!ExecutableNameOf(FolderOf(pid), name))
                continue; // ended meanwhile
            const std::uint32_t size = entry.size;
            // The name is converted from UTF-8 to Windows-1252 before MakeProcessEntry cuts it.
            entry = MakeProcessEntry(pid, Utf8ToCp1252(name));
            entry.size = size;
            return true;
        }
        return false;
    }

private:
    std::string FolderOf(std::uint32_t pid) const { return procRoot_ + "/" + std::to_string(pid); }

    void ReadThreads()
    {
        // Set first, so a snapshot without kSnapThread also reads nothing on later walks.
        threadsRead_ = true;
        if (!(flags_ & kSnapThread))
            return;
        for (const std::uint32_t pid : processIds_) {
            std::vector<std::uint32_t> threadIds;
            // Each task folder lists one process's thread ids; the sort below then orders all
            // threads by thread id across processes.
            if (!NumericEntries(FolderOf(pid) + "/task", threadIds))
                continue; // ended meanwhile
            for (const std::uint32_t tid : threadIds)
                threads_.push_back(MakeThreadEntry(tid, pid));
        }
        std::sort(threads_.begin(), threads_.end(),
                  [](const ThreadEntry &a, const ThreadEntry &b) { return a.threadId < b.threadId; });
    }

    std::string procRoot_;
    std::vector<std::uint32_t> processIds_;
    std::uint32_t flags_;
    bool threadsRead_ = false;
    std::vector<ThreadEntry> threads_;
    std::size_t nextThread_ = 0;
    std::size_t nextProcess_ = 0;
};

} // namespace

ProcTaskSnapshotSource::ProcTaskSnapshotSource(std::string procRoot) : procRoot_(std::move(procRoot)) {}

std::unique_ptr<TaskSnapshot> ProcTaskSnapshotSource::Take(std::uint32_t flags)
{
    std::vector<std::uint32_t> processIds;
    // An unreadable root gives no snapshot (nullptr) rather than an empty one.
    if (!NumericEntries(procRoot_, processIds))
        return nullptr;
    return std::make_unique<ProcTaskSnapshot>(procRoot_, std::move(processIds), flags);
}

namespace {

// The process a thread belongs to (its "Tgid"), or 0 when it has gone.
std::uint32_t ProcessOfThread(const std::string &procRoot, std::uint32_t tid)
{
    const auto file = OpenFile(procRoot + "/" + std::to_string(tid) + "/status", O_RDONLY | O_CLOEXEC);
    if (!file)
        return 0;
    char buffer[1024];
    const auto n = SystemCall("read", [&] { return ::read(file->get(), buffer, sizeof buffer); });
    // The Tgid search runs only over what this single read returns.
    if (!n || *n == 0)
        return 0;
    const std::string_view text(buffer, static_cast<std::size_t>(*n));
    // The leading newline matches only a line that starts with "Tgid:"; 6 skips those six
    // characters, then tabs or spaces. Example: "\nTgid:\t4242\n" gives 4242; a failed parse
    // leaves 0, read as gone.
    const std::size_t at = text.find("\nTgid:");
    if (at == std::string_view::npos)
        return 0;
    std::size_t begin = at + 6;
    while (begin < text.size() && (text[begin] == '\t' || text[begin] == ' '))
        ++begin;
    std::uint32_t pid = 0;
    std::from_chars(text.data() + begin, text.data() + text.size(), pid);
    return pid;
}

} // namespace

QueueOwnerTaskSnapshotSource::QueueOwnerTaskSnapshotSource(std::string procRoot)
    : procRoot_(std::move(procRoot))
{
}

std::unique_ptr<TaskSnapshot> QueueOwnerTaskSnapshotSource::Take(std::uint32_t flags)
{
    std::vector<ThreadEntry> threads;
    std::vector<std::uint32_t> processIds;
    // Each live queue's thread is kept with its process; a thread whose status cannot be read is
    // dropped.
    for (const ThreadId tid : LiveThreadQueues()) {
        const std::uint32_t pid = ProcessOfThread(procRoot_, tid);
        if (pid == 0)
            continue;   // ended meanwhile
        threads.push_back(MakeThreadEntry(tid, pid));
        processIds.push_back(pid);
    }
    // Several queue-owning threads can share one process, so ids are sorted and made unique:
    // threads 10 and 12 of process 10 give the single process 10.
    std::sort(processIds.begin(), processIds.end());
    processIds.erase(std::unique(processIds.begin(), processIds.end()), processIds.end());
    // Threads are passed in the order LiveThreadQueues gave them, so no task folder is scanned for
    // them.
    return std::make_unique<ProcTaskSnapshot>(procRoot_, std::move(processIds), flags, std::move(threads));
}

TaskSnapshotSource &SystemTaskSnapshotSource()
{
    // Built on the first call and shared by every later caller.
    static QueueOwnerTaskSnapshotSource source;
    return source;
}

} // namespace convtaux::platform
