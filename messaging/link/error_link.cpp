#include <convtaux/error_link.h>

#include <convtaux/error_report_link.h>
#include "messaging/link/application_instance.h"
#include "messaging/link/error_msg.h"
#include <convtaux/library_start_up.h>
#include "messaging/link/link_module.h"
#include "messaging/link/server_start.h"
#include "platform/qt/application_messages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

namespace convtaux {
namespace {

constexpr int kLinkPollMs = 5;

// Why the bus could not start the server, for the last wait that asked it.
std::string g_serverStartRefusal;

using Refusal = std::shared_ptr<std::optional<std::string>>;

// Runs an event loop, where the hook takes the receiver's announcement,
// until the error link is linked, the bus has said that it cannot start the
// server, or `waitMs` have passed.
bool WaitForLink(int waitMs, const Refusal &refusal)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (VGErrorMsg->IsLinked() || refusal->has_value() || clock.elapsed() >= waitMs)
            loop.quit();
    });
    poll.start(kLinkPollMs);
    platform::PumpApplicationMessages();
    if (!VGErrorMsg->IsLinked() && waitMs > 0)
        loop.exec();
    return VGErrorMsg->IsLinked();
}

// Has the bus start the server when none runs and the bus can; `refusal`
// gets the bus's answer when it could not.  The server object is made here
// when start-up could not make it (no application object existed then).
void StartServerIfActivatable(const Refusal &refusal)
{
    RetryMapServerIfEmpty();
    try {
        VGMapServ.StartIfActivatable([refusal](const std::string &error) { *refusal = error; });
    } catch (const platform::AutomationError &) {
        // The bus did not list its names: nothing was asked.
    }
}

} // namespace

bool LinkErrorReports(int waitMs)
{
    g_serverStartRefusal.clear();
    if (!EnsureApplicationInstance())
        return false;
    StartLibraryModules();   // once; nothing when the program has started them
    const bool queueOpen = platform::StartApplicationMessageQueue();
    VGMsgHook = true;
    PSetMsgHook();
    if (!queueOpen)
        return false;
    const auto refusal = std::make_shared<std::optional<std::string>>();
    if (waitMs > 0)
        StartServerIfActivatable(refusal);   // a started server announces itself
    const bool linked = WaitForLink(waitMs, refusal);
    if (!linked && refusal->has_value())
        g_serverStartRefusal = **refusal;
    return linked;
}

void UnlinkErrorReports()
{
    platform::SetApplicationMessageHook({});
    platform::StopApplicationMessageQueue();
}

const std::string &ServerStartRefusal()
{
    return g_serverStartRefusal;
}

} // namespace convtaux
