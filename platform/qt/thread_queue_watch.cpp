/*
 * Watches the thread-queue folder with inotify and passes to the callback the thread id named by
 * each file renamed into it. When the folder, the inotify descriptor or the watch cannot be set
 * up, the constructor returns early, leaving the watcher with no descriptor or notifier, and it
 * reports nothing. ReadEvents runs on each activation of the notifier and reads the non-blocking
 * descriptor until it is empty.
 */
#include "platform/qt/thread_queue_watch.h"

#include "platform/posix/unique_fd.h"

#include <QSocketNotifier>

#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace convtaux::platform {

ThreadQueueWatcher::ThreadQueueWatcher(std::function<void(ThreadId)> onNewQueue)
    : onNewQueue_(std::move(onNewQueue))
{
    auto folder = ThreadQueueFolder();
    if (!folder)
        return;
    // Non-blocking, so the read loop in ReadEvents ends with EAGAIN instead of waiting.
    auto made = SystemCall("inotify_init1", [] { return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); });
    if (!made)
        return;
    UniqueFd fd(*made);
    // IN_MOVED_TO reports only renames into the folder, not files created there.
    if (::inotify_add_watch(fd.get(), folder->c_str(), IN_MOVED_TO | IN_ONLYDIR) < 0)
        return;
    fd_ = std::move(fd);
    notifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
}

ThreadQueueWatcher::~ThreadQueueWatcher()
{
    notifier_.reset();   // before the descriptor it watches closes
}

void ThreadQueueWatcher::ReadEvents()
{
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
        if (n <= 0)
            return;   // EAGAIN: all read
        // Each record is a fixed header followed by len bytes of name padded with NULs; strnlen
        // drops the padding, and a thread id of 0 is skipped.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *name = buffer + at + sizeof(inotify_event);
            if (event.len > 0) {
                const ThreadId tid = QueueFileThread(std::string_view(name, ::strnlen(name, event.len)));
                if (tid != 0 && onNewQueue_)
                    onNewQueue_(tid);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

} // namespace convtaux::platform
