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
// Every size from 1 to 2,147,483,647 is accepted (the registry keeps the
// number only; a block of 79 records of 720 bytes is 65,699 bytes); a size
// of 0 or less is refused with 0.  What a caller can make it keep is bounded
// instead: at most kMaxNames names, each of at most kMaxNameLength
// characters of Latin-1 (the bytes of a map name); a longer name, one
// outside Latin-1 or one more name gets 0, which names nothing.  Handles run
// from 1 up, well inside the 16 bits a link message carries.

#include <convtaux/status_record.h>
#include "platform/qt/automation.h"

#include <QHash>
#include <QString>

#include <vector>

namespace convtaux {

class FMapRegistry {
public:
    static constexpr int kMaxNames = 4096;
    static constexpr int kMaxNameLength = static_cast<int>(kShortStringCapacity);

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
