#pragma once
// The message server's registry of shared blocks: a small positive handle per
// mapping name, with the block's size, so that an emitter can turn the handle
// of a link message back into the name and size it must map.
//
//   FMapRegistry registry;
//   int h = registry.FNewFMapHandle("MSG_SERV.EXE", 64979);   // 1
//   registry.FReadFMapName(h);   // "MSG_SERV.EXE"
//   registry.FReadFMapSize(h);   // 64979
//   registry.FReadFMapName(9);   // "" (unknown handle), FReadFMapSize(9) == 0
//
// A name registered again gets its handle back; its registered size stays.
// A size of 0 or less, or above 64 KiB, is refused with 0.  Handles run from
// 1 to 65535, the values a link message can carry; when they are all taken a
// new name gets 0, which names nothing.

#include "diagnostics/status_record.h"
#include "platform/automation.h"

#include <QHash>
#include <QString>

#include <vector>

namespace convtaux {

class FMapRegistry {
public:
    static constexpr int kMaxHandle = 65535;
    static constexpr int kMaxNameLength = static_cast<int>(kShortStringCapacity);
    static constexpr int kMaxSize = 64 * 1024;

    int FNewFMapHandle(const QString &name, int size);
    QString FReadFMapName(int handle) const;
    int FReadFMapSize(int handle) const;

    // Late-bound calls by member name, for a program that serves the registry
    // in-process (platform::AutomationObject::InProcess).
    QVariant Invoke(const QString &member, const QVariantList &args);

private:
    struct Entry {
        QString name;
        int size = 0;
    };
    std::vector<Entry> entries_;   // handle h at index h - 1
    QHash<QString, int> handles_;
};

} // namespace convtaux
