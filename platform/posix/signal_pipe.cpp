/*
 * Turns signals into bytes on one process-wide pipe whose read end an event loop watches:
 * WatchSignals makes the pipe once and points each given signal at OnSignal, which writes a byte
 * to it.
 */
#include "platform/posix/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace convtaux::platform {
namespace {

// Read end, write end; -1 until the first WatchSignals.
int g_pipe[2] = {-1, -1};

void OnSignal(int)
{
    // The write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already says that a signal came: nothing is lost by EAGAIN.
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SysResult<int> WatchSignals(std::initializer_list<int> signalNumbers)
{
    if (g_pipe[0] < 0) {
        if (const auto made = SystemCall("pipe2", [] { return ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK); }); !made)
            return made.error();
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : signalNumbers) {
        if (const auto set = SystemCall("sigaction", [&] { return ::sigaction(signal, &action, nullptr); }); !set)
            return set.error();
    }
    return g_pipe[0];
}

} // namespace convtaux::platform
