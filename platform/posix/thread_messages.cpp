#include "platform/posix/thread_messages.h"

#include "platform/posix/file_io.h"
#include "platform/posix/folder_entries.h"
#include "platform/posix/runtime_folder.h"

#include <algorithm>
#include <charconv>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

// Added to a queue's name while it is being made.
constexpr const char *kBuildingSuffix = ".new";

// One message on the wire: four little-endian 32-bit words.
constexpr std::uint32_t kWireMagic = 0x4D545643;   // "CVTM"
struct WireMessage {
    std::uint32_t magic;
    std::uint32_t message;
    std::uint32_t wParam;
    std::uint32_t lParam;
};
static_assert(sizeof(WireMessage) == 16 && sizeof(WireMessage) <= PIPE_BUF);

constexpr int kPipeBytes = 256 * 1024;   // >= 10,000 messages of 16 bytes
static_assert(kPipeBytes >= static_cast<int>(kThreadQueueCapacity * sizeof(WireMessage)));

// Queues of different PID namespaces never meet, even in a shared folder.
const std::string &PidNamespaceTag()
{
    static const std::string tag = [] {
        char link[64] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
        std::string digits;
        for (ssize_t i = 0; i < n; ++i)
            if (link[i] >= '0' && link[i] <= '9')
                digits += link[i];
        return digits.empty() ? std::string("0") : digits;
    }();
    return tag;
}

bool IsOurFifo(const struct stat &st)
{
    return S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid();
}

// write() that turns a vanished reader into EPIPE without a SIGPIPE.
ssize_t WriteWithoutSigpipe(int fd, const void *data, std::size_t size)
{
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    // A SIGPIPE can only wait for this thread when the thread blocked it
    // already; such a one is left alone.
    bool alreadyPending = false;
    if (sigismember(&previous, SIGPIPE) == 1) {
        sigset_t pending;
        sigpending(&pending);
        alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    }

    const auto result = SystemCall("write", [&] { return ::write(fd, data, size); });
    const ssize_t written = result ? *result : -1;
    const int savedErrno = result ? errno : result.error().code;

    if (written < 0 && savedErrno == EPIPE && !alreadyPending) {
        const struct timespec zero {0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = savedErrno;
    return written;
}

} // namespace

ThreadId CurrentThreadId()
{
    return static_cast<ThreadId>(::syscall(SYS_gettid));
}

SysResult<std::string> ThreadQueueFolder()
{
    return PrivateRuntimeFolder("queues");
}

SysResult<std::string> ThreadQueuePath(ThreadId thread)
{
    auto folder = ThreadQueueFolder();
    if (!folder)
        return folder.error();
    return *folder + "/" + PidNamespaceTag() + "-" + std::to_string(thread);
}

namespace {

// Opens a queue for posting: our FIFO with a reader, or nothing.
UniqueFd OpenForPosting(const std::string &path)
{
    auto fd = OpenFile(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (!fd)
        return {};   // no queue (ENOENT) or nobody reads it (ENXIO)
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0 || !IsOurFifo(st))
        return {};
    return std::move(*fd);
}

// "<ns>-<tid>" of any PID namespace: the tid, or 0.
ThreadId ParseQueueName(std::string_view name, std::string_view &ns)
{
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0)
        return 0;
    ns = name.substr(0, dash);
    const std::string_view digits = name.substr(dash + 1);
    ThreadId tid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), tid);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()
        || !std::all_of(ns.begin(), ns.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return tid;
}

bool ThreadHasEnded(ThreadId tid)
{
    return ::kill(static_cast<pid_t>(tid), 0) != 0 && errno == ESRCH;
}

// The queue of `thread` opened for posting, or nothing when it has none or
// no reader.
UniqueFd OpenThreadQueueForPosting(ThreadId thread)
{
    auto path = ThreadQueuePath(thread);
    return path ? OpenForPosting(*path) : UniqueFd();
}

} // namespace

bool PostThreadMessage(ThreadId thread, const ThreadMessage &message)
{
    const UniqueFd fd = OpenThreadQueueForPosting(thread);
    if (!fd)
        return false;
    const WireMessage wire{kWireMagic, message.message, message.wParam, message.lParam};
    return WriteWithoutSigpipe(fd.get(), &wire, sizeof wire) == static_cast<ssize_t>(sizeof wire);
}

bool ThreadMessagePoster::Post(ThreadId thread, const ThreadMessage &message)
{
    const WireMessage wire{kWireMagic, message.message, message.wParam, message.lParam};
    if (thread != thread_)
        Forget();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool kept = static_cast<bool>(fd_);
        if (!kept) {
            fd_ = OpenThreadQueueForPosting(thread);
            thread_ = thread;
            if (!fd_)
                return false;
        }
        if (WriteWithoutSigpipe(fd_.get(), &wire, sizeof wire) == static_cast<ssize_t>(sizeof wire))
            return true;
        Forget();
        if (!kept)
            return false;
    }
    return false;
}

void ThreadMessagePoster::Forget()
{
    fd_ = UniqueFd();
    thread_ = 0;
}

bool ThreadQueueIsLive(ThreadId thread)
{
    return static_cast<bool>(OpenThreadQueueForPosting(thread));
}

ThreadId QueueFileThread(std::string_view fileName)
{
    std::string_view ns;
    const ThreadId tid = ParseQueueName(fileName, ns);
    return ns == PidNamespaceTag() ? tid : 0;
}

std::vector<ThreadId> LiveThreadQueues()
{
    std::vector<ThreadId> threads;
    auto folder = ThreadQueueFolder();
    if (!folder)
        return threads;
    auto names = FolderEntries(*folder);
    if (!names)
        return threads;
    for (const std::string &name : *names) {
        const ThreadId tid = QueueFileThread(name);
        if (tid == 0)
            continue;
        if (OpenForPosting(*folder + "/" + name))
            threads.push_back(tid);
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

std::size_t RemoveStaleThreadQueues()
{
    auto folder = PrivateRuntimeFolder("queues", false);
    if (!folder)
        return 0;
    auto names = FolderEntries(*folder);
    if (!names)
        return 0;
    std::size_t removed = 0;
    for (const std::string &name : *names) {
        std::string_view ns;
        std::string_view base(name);
        const bool building = base.ends_with(kBuildingSuffix);
        if (building)
            base.remove_suffix(std::char_traits<char>::length(kBuildingSuffix));
        const ThreadId tid = ParseQueueName(base, ns);
        if (tid == 0)
            continue;   // not a name of ours
        const std::string path = *folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !IsOurFifo(st))
            continue;
        if (OpenForPosting(path))
            continue;   // somebody reads it
        // A finished queue always has its reader; a half-made one is only
        // stale once its thread (of this namespace) has ended.
        if (building && (ns != PidNamespaceTag() || !ThreadHasEnded(tid)))
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

SysResult<ThreadMessageQueue> ThreadMessageQueue::Open(ThreadId owner)
{
    auto path = ThreadQueuePath(owner);
    if (!path)
        return path.error();
    // The FIFO is made and opened under a name of its own, then renamed into
    // place: a queue is never seen under its thread's name without a reader.
    // A queue of this id left by an ended thread is replaced (its unread
    // messages go with it).
    const std::string building = *path + kBuildingSuffix;
    ::unlink(building.c_str());
    if (::mkfifo(building.c_str(), 0600) != 0)
        return SystemError{"mkfifo", errno, building};
    // Reading and writing: the queue never sees end-of-file when posters close.
    auto fd = OpenFile(building, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (!fd) {
        ::unlink(building.c_str());
        return fd.error();
    }
    SystemError error;
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0 || !IsOurFifo(st))
        error = {"fstat", EACCES, building};
    else if (::fcntl(fd->get(), F_SETPIPE_SZ, kPipeBytes) < 0)
        error = {"fcntl(F_SETPIPE_SZ)", errno, building};
    else if (::rename(building.c_str(), path->c_str()) != 0)
        error = {"rename", errno, *path};
    else
        return ThreadMessageQueue(owner, std::move(*fd), std::move(*path));
    fd->Close();
    ::unlink(building.c_str());
    return error;
}

ThreadMessageQueue::ThreadMessageQueue(ThreadId owner, UniqueFd fd, std::string path)
    : owner_(owner), fd_(std::move(fd)), path_(std::move(path))
{
}

ThreadMessageQueue::~ThreadMessageQueue()
{
    if (!fd_)
        return;
    // Remove the name only while it is still this queue's.
    struct stat mine {}, named {};
    if (::fstat(fd_.get(), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0
        && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
        ::unlink(path_.c_str());
}

std::size_t ThreadMessageQueue::Drain(const std::function<void(const ThreadMessage &)> &deliver)
{
    if (!fd_)
        return 0;
    std::size_t count = 0;
    std::array<WireMessage, 256> batch;
    for (;;) {
        const auto got = SystemCall("read", [&] { return ::read(fd_.get(), batch.data(), sizeof batch); });
        if (!got || *got == 0)
            break;
        const ssize_t n = *got;
        // Writes of 16 bytes are whole, so reads of whole batches are too.
        const std::size_t whole = static_cast<std::size_t>(n) / sizeof(WireMessage);
        for (std::size_t i = 0; i < whole; ++i) {
            if (batch[i].magic != kWireMagic)
                continue;
            deliver({batch[i].message, batch[i].wParam, batch[i].lParam});
            ++count;
        }
        if (static_cast<std::size_t>(n) < sizeof batch)
            break;
    }
    return count;
}

} // namespace convtaux::platform
