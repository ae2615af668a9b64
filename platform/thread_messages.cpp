/*
 * Lets one thread post small fixed-size messages to another through one named FIFO per receiving
 * thread, in a folder private to the effective user. The receiver's ThreadMessageQueue creates the
 * FIFO under a name built from the PID namespace and its kernel thread id, opens it for reading
 * and writing and enlarges its buffer. PostThreadMessage opens that name without blocking, writes
 * one 16-byte record and closes it. Drain reads the waiting records and hands each to a callback.
 * A post fails at once when no queue exists, nobody reads it or its buffer is full.
 */
#include "platform/thread_messages.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

// One message on the wire: four little-endian 32-bit words.
constexpr std::uint32_t kWireMagic = 0x4D545643;   // "CVTM"
struct WireMessage {
    std::uint32_t magic;
    std::uint32_t message;
    std::uint32_t wParam;
    std::uint32_t lParam;
};
// A write of at most PIPE_BUF bytes is atomic, so records from concurrent posters never
// interleave.
static_assert(sizeof(WireMessage) == 16 && sizeof(WireMessage) <= PIPE_BUF);

constexpr int kPipeBytes = 256 * 1024;   // >= 10,000 messages of 16 bytes
static_assert(kPipeBytes >= static_cast<int>(kThreadQueueCapacity * sizeof(WireMessage)));

bool IsPrivateFolder(const struct stat &st)
{
    // The folder must belong to this effective user, and group and others must hold no permission
    // bits on it.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Creates `path` as a 0700 folder unless it exists, then checks it.
SysResult<std::string> PrivateFolder(const std::string &path)
{
    // EEXIST is accepted because the path is checked next with lstat, which does not follow a
    // symbolic link, so a link fails the folder check.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return SystemError{"mkdir", errno};
    struct stat st {};
    auto checked = SystemCall("lstat", [&] { return ::lstat(path.c_str(), &st); });
    if (!checked)
        return checked.error();
    if (!IsPrivateFolder(st))
        return SystemError{"lstat", EACCES};
    return path;
}

// Queues of different PID namespaces never meet, even in a shared folder.
const std::string &PidNamespaceTag()
{
    static const std::string tag = [] {
        char link[64] = {};
        // Only the digits of the link's target are kept. A failed readlink (n of -1) keeps none,
        // which gives "0".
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
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);

    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    const int savedErrno = errno;

    // An EPIPE leaves SIGPIPE pending while it is blocked. One already pending before the call is
    // left alone; otherwise the one just raised is taken with a zero timeout, so restoring the
    // mask does not deliver it.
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
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is absolute and itself private; otherwise the folder
    // goes under /tmp, named with the effective user id.
    if (runtime && runtime[0] == '/') {
        struct stat st {};
        if (::lstat(runtime, &st) == 0 && IsPrivateFolder(st))
            return PrivateFolder(std::string(runtime) + "/convtaux-queues");
    }
    return PrivateFolder("/tmp/convtaux-queues-" + std::to_string(::geteuid()));
}

SysResult<std::string> ThreadQueuePath(ThreadId thread)
{
    auto folder = ThreadQueueFolder();
    if (!folder)
        return folder.error();
    return *folder + "/" + PidNamespaceTag() + "-" + std::to_string(thread);
}

bool PostThreadMessage(ThreadId thread, const ThreadMessage &message)
{
    auto path = ThreadQueuePath(thread);
    if (!path)
        return false;
    auto fd = SystemCall("open", [&] {
        // With O_NONBLOCK, opening a FIFO for writing fails with ENXIO when no reader holds it,
        // instead of waiting for one.
        return ::open(path->c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    });
    if (!fd)
        return false;   // no queue (ENOENT) or nobody reads it (ENXIO)

    bool posted = false;
    struct stat st {};
    if (::fstat(*fd, &st) == 0 && IsOurFifo(st)) {
        const WireMessage wire{kWireMagic, message.message, message.wParam, message.lParam};
        // On a full pipe the non-blocking write fails with EAGAIN, so the post returns false
        // rather than waiting.
        posted = WriteWithoutSigpipe(*fd, &wire, sizeof wire) == static_cast<ssize_t>(sizeof wire);
    }
    ::close(*fd);
    return posted;
}

ThreadMessageQueue::ThreadMessageQueue(ThreadId owner) : owner_(owner)
{
    auto path = ThreadQueuePath(owner);
    if (!path) {
        error_ = path.error();
        return;
    }
    // A queue of this id can only be left over from an ended thread.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        error_ = {"unlink", errno};
        return;
    }
    if (::mkfifo(path->c_str(), 0600) != 0) {
        error_ = {"mkfifo", errno};
        return;
    }
    // Reading and writing: the queue never sees end-of-file when posters close.
    auto fd = SystemCall("open", [&] {
        return ::open(path->c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    });
    if (!fd) {
        error_ = fd.error();
        ::unlink(path->c_str());
        return;
    }
    struct stat st {};
    if (::fstat(*fd, &st) != 0 || !IsOurFifo(st)) {
        error_ = {"fstat", EACCES};
        ::close(*fd);
        return;
    }
    // The buffer must hold kThreadQueueCapacity records, as the static_assert above requires; when
    // it cannot be enlarged, the queue is not made at all.
    if (::fcntl(*fd, F_SETPIPE_SZ, kPipeBytes) < 0) {
        error_ = {"fcntl(F_SETPIPE_SZ)", errno};
        ::close(*fd);
        ::unlink(path->c_str());
        return;
    }
    fd_ = *fd;
    path_ = *path;
}

ThreadMessageQueue::~ThreadMessageQueue()
{
    if (fd_ < 0)
        return;
    // Remove the name only while it is still this queue's.
    struct stat mine {}, named {};
    // A later queue for the same thread id unlinks this name and makes its own FIFO. Comparing
    // device and inode keeps this destructor from removing that newer one.
    if (::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0
        && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
        ::unlink(path_.c_str());
    ::close(fd_);
}

std::size_t ThreadMessageQueue::Drain(const std::function<void(const ThreadMessage &)> &deliver)
{
    if (fd_ < 0)
        return 0;
    std::size_t count = 0;
    std::array<WireMessage, 256> batch;
    for (;;) {
        // Each read takes up to 256 records (4096 bytes). On this non-blocking descriptor an empty
        // FIFO gives -1 with EAGAIN, which ends the loop just as 0 would.
        const ssize_t n = ::read(fd_, batch.data(), sizeof batch);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Writes of 16 bytes are whole, so reads of whole batches are too.
        const std::size_t whole = static_cast<std::size_t>(n) / sizeof(WireMessage);
        for (std::size_t i = 0; i < whole; ++i) {
            if (batch[i].magic != kWireMagic)
                continue;
            deliver({batch[i].message, batch[i].wParam, batch[i].lParam});
            ++count;
        }
        // A short read means the FIFO was emptied; a full batch may have more records behind it,
        // so the loop reads again.
        if (static_cast<std::size_t>(n) < sizeof batch)
            break;
    }
    return count;
}

} // namespace convtaux::platform
