#pragma once
// The application's message loop for thread messages: once started, the Qt
// event loop of the calling (main) thread takes every message posted to that
// thread and hands it to the installed hook, which may set `handled`.
// Messages that no hook handles are dropped.  An exception out of the hook
// is shown as a message box ("<what>.") and the loop goes on.
//
//   QApplication app(argc, argv);
//   StartApplicationMessageQueue();
//   SetApplicationMessageHook([](ThreadMessage &m, bool &handled) {
//       if (m.message == 1124) { ...; handled = true; }
//   });
//   app.exec();                     // hook runs inside the loop
//   StopApplicationMessageQueue();
//
// The hook runs on the thread that started the queue; while it runs (for
// example while it shows a modal box) further messages wait in the queue.

#include "platform/posix/thread_messages.h"

#include <functional>

namespace convtaux::platform {

using ApplicationMessageHook = std::function<void(ThreadMessage &message, bool &handled)>;

// Installs `hook` (an empty one removes it) and returns the one it replaces.
ApplicationMessageHook SetApplicationMessageHook(ApplicationMessageHook hook);

// Installs `done` (an empty one removes it), called after the hook has had
// every message that waited at one time: a hook may gather the messages and
// act on them together there.
void SetApplicationMessagesTakenHook(std::function<void()> done);

// Creates the calling thread's queue and watches it from the Qt event loop
// (a QCoreApplication must exist).  True when the queue is open; calling it
// again while it runs changes nothing.
bool StartApplicationMessageQueue();

// Removes the queue; the hook stays installed.
void StopApplicationMessageQueue();

// Id of the thread that runs the application's message loop (the thread of
// the main window): the thread that started the queue, else the process's
// main thread.
ThreadId ApplicationThreadId();

// Takes the waiting messages now instead of from the event loop (tests and
// loops of their own); returns how many there were.
std::size_t PumpApplicationMessages();

} // namespace convtaux::platform
