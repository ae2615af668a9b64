#pragma once
// The registry offered on the session bus as the automation object
// "TCFMapServ": service org.convtaux.TCFMapServ, object /TCFMapServ,
// interface org.convtaux.TCFMapServ, methods
//   FNewFMapHandle(s name, i size) -> i handle
//   FReadFMapName(i handle)        -> s name   ("" for an unknown handle)
//   FReadFMapSize(i handle)        -> i size   (0 for an unknown handle)
// The bus answers unknown methods and wrong argument types itself
// (org.freedesktop.DBus.Error.UnknownMethod).  A caller whose user is not the
// server's gets org.freedesktop.DBus.Error.AccessDenied.

#include "messaging/link/fmap_registry.h"
#include "platform/qt/automation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusReply>
#include <QObject>
#include <QString>

#include <unistd.h>

namespace convtaux {

class FMapServerObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.convtaux.TCFMapServ")

public:
    explicit FMapServerObject(FMapRegistry &registry, QObject *parent = nullptr)
        : QObject(parent), registry_(registry)
    {
    }

public slots:
    int FNewFMapHandle(const QString &name, int size)
    {
        return CallerIsOurUser() ? registry_.FNewFMapHandle(name, size) : 0;
    }
    QString FReadFMapName(int handle)
    {
        return CallerIsOurUser() ? registry_.FReadFMapName(handle) : QString();
    }
    int FReadFMapSize(int handle) { return CallerIsOurUser() ? registry_.FReadFMapSize(handle) : 0; }

private:
    // Calls from inside this process, or from a process of the same user.
    bool CallerIsOurUser()
    {
        if (!calledFromDBus())
            return true;
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (uid.isValid() && uid.value() == ::geteuid())
            return true;
        sendErrorReply(QDBusError::AccessDenied, "TCFMapServ serves its own user only");
        return false;
    }

    FMapRegistry &registry_;
};

// Offers `object` on `bus` at `address`: "" when done, else why not (another
// server holds the name, no bus, ...), for the server's error line.
inline QString OfferOnBus(QDBusConnection &bus, FMapServerObject &object,
                          const platform::AutomationAddress &address)
{
    if (!bus.isConnected())
        return "no session bus (" + bus.lastError().message() + ")";
    if (!bus.registerObject(address.path, &object, QDBusConnection::ExportAllSlots))
        return "the object path " + address.path + " is already in use in this process";
    QDBusConnectionInterface *busInterface = bus.interface();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        address.service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return reply.error().message();
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return {};
    const QDBusReply<uint> owner = busInterface->servicePid(address.service);
    return "another message server owns the name"
           + (owner.isValid() ? " (process " + QString::number(owner.value()) + ")" : QString());
}

} // namespace convtaux
