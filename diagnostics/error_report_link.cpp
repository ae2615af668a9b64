/*
 * Holds the single current error report link in a file-wide pointer. PSetMsgHook asks that link to
 * install its message hook only while VGMsgHook is set and a link has been registered.
 */
#include <convtaux/error_report_link.h>

namespace convtaux {
namespace {

ErrorReportLink *g_currentLink = nullptr;

} // namespace

bool VGMsgHook = false;

ErrorReportLink *CurrentErrorReportLink() { return g_currentLink; }

void SetCurrentErrorReportLink(ErrorReportLink *link) { g_currentLink = link; }

void PSetMsgHook()
{
    if (VGMsgHook && g_currentLink != nullptr)
        g_currentLink->InstallMessageHook();
}

} // namespace convtaux
