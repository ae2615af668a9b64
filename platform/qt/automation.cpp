/*
 * Binds automation objects either to a D-Bus service on the session bus or to an in-process
 * dispatcher, held in an immutable Target shared by copies. Create checks the class name, the
 * application and the session bus, then looks for the service among the bus's running and
 * activatable names; it sends nothing to the service itself. Call and CallRunning both go through
 * Invoke, which uses the dispatcher when there is one and otherwise makes a blocking call, with
 * auto-start on or off. StartIfActivatable asks the bus to start a service and reports a refusal
 * later, through the event loop.
 */
#include "platform/qt/automation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QRegularExpression>

namespace convtaux::platform {

// Const behind a shared_ptr, so copies of an AutomationObject share one target and none can change
// it.
struct AutomationObject::Target {
    AutomationAddress address;   // remote object when dispatch is empty
    Dispatcher dispatch;
};

namespace {

// A blocking call to the bus daemon. An error reply, a timeout or an empty reply throws
// AutomationError, so StartIfActivatable can also throw even though it returns bool.
QStringList BusNames(const QDBusConnection &bus, const char *member, int timeoutMs)
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member);
    const QDBusMessage reply = bus.call(request, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw AutomationError(std::string("session bus: ") + member + " failed: "
                              + reply.errorMessage().toStdString());
    return reply.arguments().first().toStringList();
}

} // namespace

bool InitAutomation()
{
    // Only checks that an application object exists; nothing is registered.
    return QCoreApplication::instance() != nullptr;
}

AutomationAddress AutomationAddressOf(const QString &className)
{
    // For "TCFMapServ": service and interface "org.convtaux.TCFMapServ", path "/TCFMapServ".
    return {"org.convtaux." + className, "/" + className, "org.convtaux." + className};
}

AutomationObject AutomationObject::Create(const QString &className, int findTimeoutMs)
{
    // The name must fit as an element of both a bus name and an object path; a leading digit is
    // refused, as bus-name elements require.
    static const QRegularExpression valid("^[A-Za-z_][A-Za-z0-9_]*$");
    if (!valid.match(className).hasMatch())
        throw AutomationError("invalid automation class name: " + className.toStdString());
    if (!QCoreApplication::instance())
        throw AutomationError("automation is not initialised");

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        throw AutomationError("no session bus: " + bus.lastError().message().toStdString());

    const AutomationAddress address = AutomationAddressOf(className);
    // The activatable names are asked for only when the service is not already running.
    if (!BusNames(bus, "ListNames", findTimeoutMs).contains(address.service)
        && !BusNames(bus, "ListActivatableNames", findTimeoutMs).contains(address.service))
        throw AutomationError("no service offers " + className.toStdString());

    AutomationObject object;
    object.target_ = std::make_shared<const Target>(Target{address, {}});
    return object;
}

AutomationObject AutomationObject::InProcess(Dispatcher dispatch)
{
    AutomationObject object;
    object.target_ = std::make_shared<const Target>(Target{{}, std::move(dispatch)});
    return object;
}

QVariant AutomationObject::Call(const QString &member, const QVariantList &args) const
{
    return Invoke(member, args, /*startService=*/true);
}

QVariant AutomationObject::CallRunning(const QString &member, const QVariantList &args) const
{
    return Invoke(member, args, /*startService=*/false);
}

bool AutomationObject::StartIfActivatable(const StartRefusal &onRefused, int findTimeoutMs) const
{
    if (!target_ || target_->dispatch)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString &service = target_->address.service;
    if (BusNames(bus, "ListNames", findTimeoutMs).contains(service)
        || !BusNames(bus, "ListActivatableNames", findTimeoutMs).contains(service))
        return false;
    QDBusMessage request = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "StartServiceByName");
    // The second argument is StartServiceByName's flags word, here 0.
    request.setArguments({service, 0u});
    if (!onRefused)
        return bus.send(request);
    // The bus answers once the service has its name, or with an error when
    // the service ended first; no answer in time says nothing either way.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(request, kCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [onRefused](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusError error = finished->error();
        // A missing or late answer does not show whether the start failed, so these errors are not
        // reported as refusals.
        const bool late = error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout
                          || error.type() == QDBusError::TimedOut;
        if (finished->isError() && !late)
            onRefused(error.name().toStdString() + ": " + error.message().toStdString());
    });
    return true;
}

QVariant AutomationObject::Invoke(const QString &member, const QVariantList &args, bool startService) const
{
    if (!target_)
        throw AutomationError("call of " + member.toStdString() + " on an empty automation object");
    if (target_->dispatch)
        return target_->dispatch(member, args);

    const AutomationAddress &a = target_->address;
    QDBusMessage request = QDBusMessage::createMethodCall(a.service, a.path, a.interface, member);
    request.setArguments(args);
    // Off for CallRunning, so the bus returns an error instead of starting a service that is not
    // running.
    request.setAutoStartService(startService);
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(request, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw AutomationError(member.toStdString() + " failed: " + reply.errorName().toStdString()
                              + ": " + reply.errorMessage().toStdString());
    // Only the reply's first value is kept.
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first();
}

} // namespace convtaux::platform
