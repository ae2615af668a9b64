#pragma once
// The message queue of a thread for a test, made or the test stopped:
//
//   platform::ThreadMessageQueue queue = OpenedQueue(kFakeThread);
//
// A queue that cannot be made throws, which fails the test (or the fixture
// that holds the queue) with the reason.
#include "platform/posix/thread_messages.h"

#include <stdexcept>
#include <utility>

namespace convtaux::test {

inline platform::ThreadMessageQueue OpenedQueue(platform::ThreadId owner = platform::CurrentThreadId())
{
    auto opened = platform::ThreadMessageQueue::Open(owner);
    if (!opened)
        throw std::runtime_error("no message queue: " + opened.error().Describe());
    return std::move(*opened);
}

} // namespace convtaux::test
