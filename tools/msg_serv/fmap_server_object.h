#pragma once
// The registry offered on the session bus as the automation object
// "TCFMapServ": service org.convtaux.TCFMapServ, object /TCFMapServ,
// interface org.convtaux.TCFMapServ, methods
//   FNewFMapHandle(s name, i size) -> i handle
//   FReadFMapName(i handle)        -> s name   ("" for an unknown handle)
//   FReadFMapSize(i handle)        -> i size   (0 for an unknown handle)
// The bus answers unknown methods and wrong argument types itself
// (org.freedesktop.DBus.Error.UnknownMethod).

#include "messaging/fmap_registry.h"

#include <QObject>
#include <QString>

namespace convtaux {

class FMapServerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.convtaux.TCFMapServ")

public:
    explicit FMapServerObject(FMapRegistry &registry, QObject *parent = nullptr)
        : QObject(parent), registry_(registry)
    {
    }

public slots:
    int FNewFMapHandle(const QString &name, int size) { return registry_.FNewFMapHandle(name, size); }
    QString FReadFMapName(int handle) { return registry_.FReadFMapName(handle); }
    int FReadFMapSize(int handle) { return registry_.FReadFMapSize(handle); }

private:
    FMapRegistry &registry_;
};

} // namespace convtaux
