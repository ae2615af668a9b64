#pragma once
// The error-report link to a collecting message server (MSG_SERV.EXE).
//
// After StartLibraryModules the link exists but is not linked: a record whose
// Err2File is not 1 goes to the log file.  LinkErrorReports lets the link
// take the server's announcement and waits for it; from then on FSetError
// sends such records to the server, and falls back to the log file when a
// send fails.
//
//   StartLibraryModules();
//   const bool linked = LinkErrorReports(500);   // false: records go to the log file
//   TPError rec{};
//   PInitModuleErr(rec, "", "sauvegarde");
//   rec.Err2File = 0;
//   FSetError(0, rec, StatusOutcome{StatusCode::CreationFailed, 2}, "disque plein");
//   UnlinkErrorReports();
//   FinalizeMessageLinkModule();
//
// The link runs on the Qt event loop of the thread that called
// StartLibraryModules.  A program without a QCoreApplication gets one made
// by LinkErrorReports (the C locale of the program is kept), whether it
// made its own before StartLibraryModules, after it or not at all.

#include <convtaux/export.h>

namespace convtaux {

// Opens the thread's message queue, installs the link's message hook and
// runs the event loop until the link is linked or `waitMs` milliseconds
// have passed.  True when linked.  On the thread of StartLibraryModules
// (which it calls itself when the program has not).
//
// With `waitMs` > 0 and no message server running, a session bus that can
// start the server (its service file installed) is asked to start it; the
// started server announces itself and the link takes it.  When the bus
// answers that it could not start it, the wait ends there: false, and
// records go to the log file.  False at once off the thread of the
// program's Qt application object.  Nothing is thrown (std::bad_alloc
// aside); an error of the server's announcement is shown through the
// message handler (<convtaux/message_handler.h>) and leaves the link as it
// was.
CONVTAUX_MESSAGING_EXPORT bool LinkErrorReports(int waitMs);

// Removes the link's message hook and closes the thread's message queue.
CONVTAUX_MESSAGING_EXPORT void UnlinkErrorReports();

} // namespace convtaux
