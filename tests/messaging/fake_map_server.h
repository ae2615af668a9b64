#pragma once
// An in-process stand-in for the message server's registry, installed as
// VGMapServ for the lifetime of the object (the previous object comes back).

#include "messaging/link/link_module.h"

#include <QString>
#include <QVariantList>

#include <map>
#include <utility>

namespace convtaux::testing {

class FakeMapServer {
public:
    FakeMapServer() : previous_(VGMapServ)
    {
        VGMapServ = platform::AutomationObject::InProcess(
            [this](const QString &member, const QVariantList &args) { return Dispatch(member, args); });
    }
    ~FakeMapServer() { VGMapServ = previous_; }
    FakeMapServer(const FakeMapServer &) = delete;
    FakeMapServer &operator=(const FakeMapServer &) = delete;

    // Registers a block without any receiver (a receiver that has gone).
    int Register(const QString &name, int size)
    {
        entries_[next_] = {name, size};
        return next_++;
    }
    int registrations = 0;
    std::map<int, std::pair<QString, int>> entries_;

private:
    QVariant Dispatch(const QString &member, const QVariantList &args)
    {
        if (member == "FNewFMapHandle") {
            ++registrations;
            return Register(args.value(0).toString(), args.value(1).toInt());
        }
        const auto it = entries_.find(args.value(0).toInt());
        if (member == "FReadFMapName")
            return it == entries_.end() ? QString() : it->second.first;
        if (member == "FReadFMapSize")
            return it == entries_.end() ? 0 : it->second.second;
        throw platform::AutomationError("no member " + member.toStdString());
    }

    platform::AutomationObject previous_;
    int next_ = 1;
};

} // namespace convtaux::testing
