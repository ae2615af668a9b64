/*
 * Gives each shared-block name a handle: a new name is appended to entries_, its 1-based position
 * becomes its handle, and handles_ maps the name back to it, so a lookup by handle reads entries_
 * at handle - 1. Invoke routes late-bound calls to the three methods by member name and argument
 * count.
 */
#include "messaging/fmap_registry.h"

namespace convtaux {

int FMapRegistry::FNewFMapHandle(const QString &name, int size)
{
    if (size <= 0 || size > kMaxSize)
        return 0;
    // Names are cut to 255 characters before the lookup, so two names that share their first 255
    // characters share one handle.
    const QString key = name.left(kMaxNameLength);
    if (const auto it = handles_.constFind(key); it != handles_.constEnd())
        return *it;   // the registered size stays: emitters map with it
    // A full table gives 0, so no handle goes past 65535.
    if (entries_.size() >= static_cast<std::size_t>(kMaxHandle))
        return 0;
    entries_.push_back({key, size});
    // The handle is the new length of entries_: the first name gets 1, the second 2.
    const int handle = static_cast<int>(entries_.size());
    handles_.insert(key, handle);
    return handle;
}

QString FMapRegistry::FReadFMapName(int handle) const
{
    if (handle < 1 || static_cast<std::size_t>(handle) > entries_.size())
        return {};
    return entries_[static_cast<std::size_t>(handle - 1)].name;
}

int FMapRegistry::FReadFMapSize(int handle) const
{
    if (handle < 1 || static_cast<std::size_t>(handle) > entries_.size())
        return 0;
    return entries_[static_cast<std::size_t>(handle - 1)].size;
}

QVariant FMapRegistry::Invoke(const QString &member, const QVariantList &args)
{
    if (member == "FNewFMapHandle" && args.size() == 2)
        return FNewFMapHandle(args[0].toString(), args[1].toInt());
    if (member == "FReadFMapName" && args.size() == 1)
        return FReadFMapName(args[0].toInt());
    if (member == "FReadFMapSize" && args.size() == 1)
        return FReadFMapSize(args[0].toInt());
    throw platform::AutomationError("TCFMapServ has no member " + member.toStdString() + " taking "
                                    + std::to_string(args.size()) + " arguments");
}

} // namespace convtaux
