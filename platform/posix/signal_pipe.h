#pragma once
// Signals turned into something an event loop can watch: after
// WatchSignals({SIGTERM, SIGINT}), each of those signals makes the returned
// descriptor readable (one byte per signal, while the pipe has room).
//
//   auto fd = WatchSignals({SIGTERM, SIGINT});
//   if (fd) new QSocketNotifier(*fd, QSocketNotifier::Read, ...);   // quit there
//
// One pipe serves the whole process: a second call adds its signals to it.
// The handler only writes to the pipe (async-signal-safe) and keeps errno.

#include "platform/posix/system_call.h"

#include <initializer_list>

namespace convtaux::platform {

SysResult<int> WatchSignals(std::initializer_list<int> signalNumbers);

} // namespace convtaux::platform
