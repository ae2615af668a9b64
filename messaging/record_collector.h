#pragma once
// The collecting end of the error link: for each item message (1134) of its
// receiver's kind, reads the 720-byte status record from the item, appends it
// to a log file (the library's log format), prints one readable line and
// releases the item.
//
//   RecordCollector collector(receiver, "MSG_SERV.LOG", stdout);   // before PInitMsg
//   receiver.PInitMsg(1, 0, 1, 1, 78, "MSG_SERV.EXE");
//   platform::SetApplicationMessageHook(
//       [&](platform::ThreadMessage &m, bool &handled) { collector.PMsgHandler(m, handled); });
//   // prints: record 1 item 0: convtaux U_TaskL TCTaskList code 3 sub-code 1 path "\PListTask\_FInitFail" text ""
//
// Messages that name a free or unsent item, an item outside the block or
// another kind are ignored and left unhandled.
//
// Every record is written once, whenever the collector may be killed: an item
// is taken (Sent 1 -> 2) before its record is appended and released after.
// The collector also takes over the block of a collector of the same name
// that died: it appends every record still marked sent there (Sent 1, and a
// Sent 2 whose record is not the log's last one: the dead collector was
// killed before it could write it), and marks each one collected (Sent 3).
// Those lines read "record N item I (left by a dead receiver): ...".

#include "diagnostics/status_record.h"
#include "messaging/gest_msg.h"

#include <cstdio>
#include <string>

namespace convtaux {

class RecordCollector {
public:
    // Also makes itself the receiver's handler of abandoned blocks.
    RecordCollector(TCGestMsg &receiver, std::string logPath, std::FILE *out);

    void PMsgHandler(platform::ThreadMessage &message, bool &handled);
    // Collects what a dead collector left in `abandoned`; returns how many.
    std::size_t CollectAbandoned(TOBuffer &abandoned);

    // The line printed for a record (UTF-8, control characters shown as '?').
    static std::string DescribeRecord(const TPError &record);

    std::size_t Collected() const { return collected_; }

private:
    // Reads item `id` of `buffer`, which this collector has taken.
    bool ReadTaken(TOBuffer &buffer, std::uint16_t id, TPError &record) const;
    void Print(const TPError &record, std::uint16_t id, const char *note, bool logged);

    TCGestMsg &receiver_;
    std::string logPath_;
    std::FILE *out_;
    std::size_t collected_ = 0;
};

} // namespace convtaux
