/*
 * Keeps the server's table of shared-block names. FNewFMapHandle appends a name and size and
 * returns its 1-based position, and a hash from name to handle makes a repeated name get the same
 * handle back. The two readers index the vector by handle minus one. Invoke routes late-bound
 * calls to these three methods by member name and argument count.
 */
#include "messaging/link/fmap_registry.h"

namespace convtaux {
namespace {

// A map name travels as Latin-1 bytes: one character, one byte.
bool IsMapName(const QString &name)
{
    // QString size counts UTF-16 units; a unit above 0xFF fails the check below, so for an
    // accepted name this count equals its byte count.
    if (name.size() > FMapRegistry::kMaxNameLength)
        return false;
    for (const QChar c : name)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

int FMapRegistry::FNewFMapHandle(const QString &name, int size)
{
    if (size <= 0 || !IsMapName(name))
        return 0;
    if (const auto it = handles_.constFind(name); it != handles_.constEnd())
        return *it;   // the registered size stays: emitters map with it
    // The cap applies only to new names; a known name still gets its handle when the table is
    // full.
    if (entries_.size() >= static_cast<std::size_t>(kMaxNames))
        return 0;
    entries_.push_back({name, size});
    // The handle is the new vector size: the third name registered gets 3 and is stored at index
    // 2.
    const int handle = static_cast<int>(entries_.size());
    handles_.insert(name, handle);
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
    // An unknown member or a wrong argument count throws instead of returning an empty QVariant.
    throw platform::AutomationError("TCFMapServ has no member " + member.toStdString() + " taking "
                                    + std::to_string(args.size()) + " arguments");
}

} // namespace convtaux
