// A task for the task list tests: starts as many extra threads as its
// argument says, gives every thread a message queue (a task is a process
// with one), writes one byte to standard output once they all run, then
// waits until it is killed.
#include "platform/posix/thread_messages.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::atomic<int> g_started{0};
std::vector<convtaux::platform::ThreadId> g_threadIds;

void *Wait(void *slot)
{
    *static_cast<convtaux::platform::ThreadId *>(slot) = convtaux::platform::CurrentThreadId();
    ++g_started;
    for (;;)
        ::pause();
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    using convtaux::platform::ThreadMessageQueue;
    const int extraThreads = argc > 1 ? std::atoi(argv[1]) : 0;
    g_threadIds.resize(static_cast<std::size_t>(extraThreads));
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setstacksize(&attr, 256 * 1024);
    for (int i = 0; i < extraThreads; ++i) {
        pthread_t thread;
        if (::pthread_create(&thread, &attr, Wait, &g_threadIds[static_cast<std::size_t>(i)]) != 0)
            return 1;
    }
    while (g_started < extraThreads)
        ::usleep(1000);
    std::vector<ThreadMessageQueue> queues;
    std::vector<convtaux::platform::ThreadId> owners{convtaux::platform::CurrentThreadId()};
    owners.insert(owners.end(), g_threadIds.begin(), g_threadIds.end());
    for (const auto owner : owners) {
        auto opened = ThreadMessageQueue::Open(owner);
        if (!opened)
            return 1;
        queues.push_back(std::move(*opened));
    }
    const char ready = 'R';
    if (::write(STDOUT_FILENO, &ready, 1) != 1)
        return 1;
    for (;;)
        ::pause();
}
