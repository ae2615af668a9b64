#pragma once
// Messages posted to a thread of any process of the same user, addressed by
// the thread's id (the Linux TID), the way the link ends tell each other of
// blocks and items.  Posting never blocks and never waits for the receiver.
//
// Each thread that runs a message loop owns one queue: a FIFO named
// "<pid namespace>-<tid>" in a folder private to the user (mode 0700, owner
// and mode checked before every use):
//   $XDG_RUNTIME_DIR/convtaux-queues   when that runtime folder is ours and 0700,
//   /tmp/convtaux-queues-<uid>         otherwise.
// A message is a fixed 16-byte write, which the kernel keeps whole; the pipe is
// enlarged to hold at least 10,000 pending messages.
//
//   auto queue = ThreadMessageQueue::Open();   // this thread's queue, or why not
//   PostThreadMessage(tid, {1134, 7, 2});      // from anywhere: true if queued
//   queue->Drain([](const ThreadMessage &m) { ... });   // in posting order
//
// A post fails (false) when the thread has no queue, when its queue is full,
// or when the queue's file is not a FIFO of the current user.
//
// A queue is made under "<name>.new" and renamed into place once its owner
// reads it, so a queue under its thread's name without a reader is one whose
// owner has ended: the next process of the user that starts the link module
// removes it (RemoveStaleThreadQueues).

#include "platform/posix/system_call.h"
#include "platform/posix/unique_fd.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace convtaux::platform {

struct ThreadMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

using ThreadId = std::uint32_t;

// Id of the calling thread.
ThreadId CurrentThreadId();

// The private folder that holds the queues, created on first use; an error
// when it exists with another owner, other permissions or is not a folder.
SysResult<std::string> ThreadQueueFolder();

// Where the queue of `thread` lives (whether or not it exists).
SysResult<std::string> ThreadQueuePath(ThreadId thread);

// Posts `message` to thread `thread`.  True when it was queued.
bool PostThreadMessage(ThreadId thread, const ThreadMessage &message);

// Posts to one thread after another with the queue kept open between posts:
// the folder and the queue are checked when it is opened, not at each post.
// A post that fails (the reader gone, the queue full) closes it, and a post
// through a queue that was kept open is tried once more through a freshly
// opened one.  Results as PostThreadMessage's.
class ThreadMessagePoster {
public:
    bool Post(ThreadId thread, const ThreadMessage &message);
    // Closes the kept queue.
    void Forget();

private:
    ThreadId thread_ = 0;
    UniqueFd fd_;
};

// True when `thread` has a queue that someone reads (a live queue).
bool ThreadQueueIsLive(ThreadId thread);

// The threads of this PID namespace whose queues are live, ascending.
std::vector<ThreadId> LiveThreadQueues();

// The thread whose queue has the file name `fileName` ("<ns>-<tid>") in this
// PID namespace; 0 for any other name.
ThreadId QueueFileThread(std::string_view fileName);

// Removes the queue files that no live thread owns any more: a queue nobody
// reads, and a half-made queue whose thread has ended.  Returns how many.
std::size_t RemoveStaleThreadQueues();

// Smallest number of messages a queue holds before posts fail.
inline constexpr std::size_t kThreadQueueCapacity = 10000;

class ThreadMessageQueue {
public:
    // Creates the queue of thread `owner` (the calling thread by default),
    // replacing any queue left by an ended thread of the same id: that queue's
    // unread messages are dropped with it.  When the queue cannot be made,
    // the error of the step that failed.
    static SysResult<ThreadMessageQueue> Open(ThreadId owner = CurrentThreadId());
    ~ThreadMessageQueue();   // removes the queue
    // Moving hands the queue over: the object moved from owns none, and its
    // end removes nothing.
    ThreadMessageQueue(ThreadMessageQueue &&other) noexcept = default;
    ThreadMessageQueue &operator=(ThreadMessageQueue &&) = delete;
    ThreadMessageQueue(const ThreadMessageQueue &) = delete;
    ThreadMessageQueue &operator=(const ThreadMessageQueue &) = delete;

    ThreadId Owner() const { return owner_; }
    // Readable when messages wait; for QSocketNotifier or poll().
    int Descriptor() const { return fd_.get(); }

    // Hands every waiting message to `deliver`, oldest first, and returns how
    // many there were.  Never blocks.
    std::size_t Drain(const std::function<void(const ThreadMessage &)> &deliver);

private:
    ThreadMessageQueue(ThreadId owner, UniqueFd fd, std::string path);

    ThreadId owner_;
    UniqueFd fd_;
    std::string path_;
};

} // namespace convtaux::platform
