#pragma once
// The message link module and the error-report link's start-up.
//
// Start-up, in the program's module order (after the task list module and
// the platform's automation support):
//   InitMessageLinkModule();   // VGLinkTask; VGMapServ unless we are MSG_SERV.EXE
//   InitErrorReportLink();     // VGMsgHook := false; VGErrorMsg, an emitter "U_ERROR"
// and at the end, in reverse order:
//   FinalizeMessageLinkModule();   // releases VGMapServ
//
// VGLinkTask and VGErrorMsg live until the process ends.

#include <convtaux/error_msg.h>
#include <convtaux/library_start_up.h>

#include "messaging/link/link_environment.h"
#include "platform/qt/automation.h"

namespace convtaux {

class TCTaskList;

// The message server's automation object "TCFMapServ"; empty when it could
// not be created (every call then raises platform::AutomationError).
extern platform::AutomationObject VGMapServ;
// The link module's own task list.
extern TCTaskList *VGLinkTask;
// The global error-report link VGErrorMsg: <convtaux/error_msg.h>.

// The module's environment for links: VGMapServ, VGLinkTask and
// RetryMapServerIfEmpty, read at each use.  The default of every link.
LinkEnvironment &LinkModuleEnvironment();

// The program file name that does not create the server object.
inline constexpr const char *kMessageServerFileName = "MSG_SERV.EXE";

// Once: removes what killed processes of the user left (leftovers.h); then
// VGLinkTask := a new task list, FInit(1, 0, 1); then, unless the
// running program's file name is exactly "MSG_SERV.EXE", VGMapServ := the
// object "TCFMapServ", any failure swallowed.
void InitMessageLinkModule();
// An emitter told by a 1124 that a receiver is there, while VGMapServ is
// empty (no server could be found at start-up, on a bus that cannot start
// one): tries once more to create VGMapServ, as InitMessageLinkModule does.
// Stays empty when that fails too.  Nothing before InitMessageLinkModule.
void RetryMapServerIfEmpty();
// Once: VGMsgHook := false; VGErrorMsg := a new TCErrorMsg set up with
// (CErrEnabled, CErrTraceAll, CErr2File, mode 0, 100 items, "U_ERROR") and
// plugged into the status dispatch.
void InitErrorReportLink();
// FinalizeMessageLinkModule (<convtaux/library_start_up.h>) releases VGMapServ.

} // namespace convtaux
