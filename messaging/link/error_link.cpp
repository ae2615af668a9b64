#include <convtaux/error_link.h>

#include "diagnostics/error_report_link.h"
#include "messaging/link/application_instance.h"
#include "messaging/link/error_msg.h"
#include "messaging/link/link_module.h"
#include "platform/qt/application_messages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace convtaux {
namespace {

constexpr int kLinkPollMs = 5;

// Runs an event loop, where the hook takes the receiver's announcement,
// until the error link is linked or `waitMs` have passed.
bool WaitForLink(int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (VGErrorMsg->IsLinked() || clock.elapsed() >= waitMs)
            loop.quit();
    });
    poll.start(kLinkPollMs);
    platform::PumpApplicationMessages();
    if (!VGErrorMsg->IsLinked() && waitMs > 0)
        loop.exec();
    return VGErrorMsg->IsLinked();
}

} // namespace

bool LinkErrorReports(int waitMs)
{
    if (VGErrorMsg == nullptr || !EnsureApplicationInstance())
        return false;
    const bool queueOpen = platform::StartApplicationMessageQueue();
    VGMsgHook = true;
    PSetMsgHook();
    if (queueOpen && waitMs > 0)
        VGErrorMsg->FStartReceiver();   // no server runs: the bus may start one, which announces itself
    return queueOpen && WaitForLink(waitMs);
}

void UnlinkErrorReports()
{
    platform::SetApplicationMessageHook({});
    platform::StopApplicationMessageQueue();
}

} // namespace convtaux
