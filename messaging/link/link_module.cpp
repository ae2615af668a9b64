/*
 * Holds the module-wide server object, task list and error-report link and starts each of them at
 * most once. InitMessageLinkModule removes leftovers, builds the task list and tries to create the
 * server object; InitErrorReportLink then builds the error emitter on LinkModuleEnvironment. That
 * environment reads VGMapServ and VGLinkTask on each call, so a server created later by
 * RetryMapServerIfEmpty reaches links that already exist.
 */
#include "messaging/link/link_module.h"

#include <convtaux/error_report_link.h>
#include "diagnostics/task_list.h"
#include "messaging/link/error_msg.h"
#include "messaging/slot_buffer/leftovers.h"
#include "platform/posix/executable_path.h"

namespace convtaux {

platform::AutomationObject VGMapServ;
TCTaskList *VGLinkTask = nullptr;
TCErrorMsg *VGErrorMsg = nullptr;

namespace {
bool g_linkModuleStarted = false;
bool g_errorLinkStarted = false;
} // namespace

namespace {
// VGMapServ := the object "TCFMapServ", any failure swallowed; nothing for
// the message server itself.
void CreateMapServer()
{
    if (platform::ExecutableFileName() == kMessageServerFileName)
        return;
    try {
        VGMapServ = platform::AutomationObject::Create("TCFMapServ");
    } catch (...) {
        // A failed creation leaves VGMapServ empty rather than propagating.
        VGMapServ = {};
    }
}
} // namespace

void InitMessageLinkModule()
{
    if (g_linkModuleStarted)
        return;
    // Set before the work, so a repeated call returns at once, even after a first call that threw.
    g_linkModuleStarted = true;
    RemoveLeftovers();
    VGLinkTask = new TCTaskList();
    VGLinkTask->FInit(1, 0, 1);
    CreateMapServer();
}

void RetryMapServerIfEmpty()
{
    if (g_linkModuleStarted && VGMapServ.IsEmpty())
        CreateMapServer();
}

LinkEnvironment &LinkModuleEnvironment()
{
    class ModuleEnvironment final : public LinkEnvironment {
    public:
        platform::AutomationObject &Server() override { return VGMapServ; }
        TCTaskList *Tasks() override { return VGLinkTask; }
        void RetryServerIfEmpty() override { RetryMapServerIfEmpty(); }
    };
    static ModuleEnvironment environment;
    return environment;
}

void InitErrorReportLink()
{
    if (g_errorLinkStarted)
        return;
    g_errorLinkStarted = true;
    VGMsgHook = false;
    VGErrorMsg = new TCErrorMsg(LinkModuleEnvironment());
    VGErrorMsg->PInitMsg(CErrEnabled, CErrTraceAll, CErr2File, 0, 100, "U_ERROR");
    SetCurrentErrorReportLink(VGErrorMsg);
}

void FinalizeMessageLinkModule() { VGMapServ = {}; }

} // namespace convtaux
