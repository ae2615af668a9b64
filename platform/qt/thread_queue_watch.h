#pragma once
// Tells, from the Qt event loop, of each thread-message queue that appears in
// the user's queue folder (thread_messages.h): a thread of this PID namespace
// that has just started its message loop.
//
//   ThreadQueueWatcher watcher([](ThreadId tid) { PostThreadMessage(tid, {1124, w, l}); });
//   if (!watcher.IsWatching()) ...   // no folder, or no inotify
//
// A queue is renamed into place once it is read, so the thread can be posted
// to as soon as it is reported.  A QCoreApplication must exist.

#include "platform/posix/thread_messages.h"

#include <functional>
#include <memory>

class QSocketNotifier;

namespace convtaux::platform {

class ThreadQueueWatcher {
public:
    explicit ThreadQueueWatcher(std::function<void(ThreadId)> onNewQueue);
    ~ThreadQueueWatcher();
    ThreadQueueWatcher(const ThreadQueueWatcher &) = delete;
    ThreadQueueWatcher &operator=(const ThreadQueueWatcher &) = delete;

    bool IsWatching() const { return static_cast<bool>(fd_); }

private:
    void ReadEvents();

    std::function<void(ThreadId)> onNewQueue_;
    UniqueFd fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace convtaux::platform
