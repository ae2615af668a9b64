#pragma once
// The start-up of the library's modules, in their fixed order, by explicit
// calls (no static initialiser runs any of it):
//   1. shared buffer module: its module record "U_BUFFER";
//   2. task list module: its record "U_TaskL", then VGTask;
//   3. the platform's automation support (the session bus);
//   4. message link module: VGLinkTask, then the server object VGMapServ
//      unless the program is the message server itself;
//   5. error module: VGMsgHook off, the error-report link VGErrorMsg.
// A program calls it once, before anything uses the library (a program that
// reads its locale's number format does that first), before its own
// settings.  At
// the end it calls FinalizeMessageLinkModule().
//
//   QApplication application(argc, argv);    // or none: see <convtaux/error_link.h>
//   StartLibraryModules();
//   ...
//   FinalizeMessageLinkModule();
#include <convtaux/export.h>

namespace convtaux {

// Throws nothing but std::bad_alloc: a message server that cannot be
// reached leaves the server object empty (LinkErrorReports tries again).
CONVTAUX_MESSAGING_EXPORT void StartLibraryModules();

// At the end of the program: releases the message server's object.
CONVTAUX_MESSAGING_EXPORT void FinalizeMessageLinkModule();

} // namespace convtaux
