#pragma once
// What a link (TCGestMsg) reaches outside itself: the message server's
// automation object, the task list of the programs a receiver announces
// itself to, and one more try at finding a server that was missing.  A link
// is given its environment when it is created; the program's links use the
// link module's (VGMapServ, VGLinkTask), a test or another program may give
// its own.
//
//   platform::AutomationObject server = platform::AutomationObject::InProcess(...);
//   TCTaskList tasks(TaskListEnvironment{&snapshots, {}, {}});
//   FixedLinkEnvironment environment(server, &tasks);
//   TCErrorMsg receiver(environment);
//   receiver.PInitMsg(0, 0, 1, 1, 10, "name");   // registers with `server`,
//                                                // announces to `tasks`
#include "platform/qt/automation.h"

namespace convtaux {

class TCTaskList;

class LinkEnvironment {
public:
    virtual ~LinkEnvironment() = default;
    // The message server's object; an empty one makes every call throw
    // platform::AutomationError.
    virtual platform::AutomationObject &Server() = 0;
    // The programs a receiver announces itself to; nullptr: nobody is told.
    virtual TCTaskList *Tasks() = 0;
    // Called by an emitter told that a receiver is there: finds the server
    // again if Server() is empty.  Does nothing by default.
    virtual void RetryServerIfEmpty() {}
};

// A server object and a task list that live longer than the links given them.
class FixedLinkEnvironment final : public LinkEnvironment {
public:
    FixedLinkEnvironment(platform::AutomationObject &server, TCTaskList *tasks) : server_(server), tasks_(tasks) {}
    platform::AutomationObject &Server() override { return server_; }
    TCTaskList *Tasks() override { return tasks_; }

private:
    platform::AutomationObject &server_;
    TCTaskList *tasks_;
};

} // namespace convtaux
