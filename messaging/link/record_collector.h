#pragma once
// The collecting end of the error link: for each item message (1134) of its
// receiver's kind, reads the 720-byte status record from the item, appends it
// to a log file (the library's log format), prints one readable line and
// releases the item.
//
//   RecordCollector collector(receiver, "MSG_SERV.LOG", LinesTo(stdout));   // before PInitMsg
//   receiver.PInitMsg(1, 0, 1, 1, 78, "MSG_SERV.EXE");
//   platform::SetApplicationMessageHook(
//       [&](platform::ThreadMessage &m, bool &handled) { collector.PMsgHandler(m, handled); });
//   // prints: record 1 item 0: convtaux U_TaskL TCTaskList code 3 sub-code 1 path "\PListTask\_FInitFail" text ""
//
// Messages that name a free or unsent item, an item outside the block or
// another kind are ignored and left unhandled.
//
// An item is released only once its record is whole in the log.  An item is
// taken (Sent 1 -> 2) before its record is appended and released after; when
// the append fails, the item goes back to Sent 1 and waits in the block, with
// the records sent after it, in the order of their messages.  The collector
// then says once why the log cannot be written (`warn`), and tries the
// waiting records again, oldest first, on each new record and on each
// Retry(); once the log takes them it says so.  An emitter may take a waiting
// item back meanwhile (Sent 1 -> free): it is then skipped.
//
// The collector also takes over the block of a collector of the same name
// that died: it appends every record still marked sent there (Sent 1, and a
// Sent 2 whose record is not the log's last one: the dead collector was
// killed before it could write it), and marks each one collected (Sent 3).
// Those lines read "record N item I (left by a dead receiver): ...".  A
// record of that block that the log does not take is copied into the new
// block as a waiting record.

#include "diagnostics/status_record.h"
#include "messaging/link/gest_msg.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace convtaux {

// Where the collector's lines go (each without its line feed).
using CollectorLines = std::function<void(const std::string &line)>;
// Gets the records just made whole in the log, in the log's order.
using LoggedRecords = std::function<void(std::span<const TPError> records)>;
// Lines written and flushed to `file` (nothing when it is null).
CollectorLines LinesTo(std::FILE *file);

class RecordCollector {
public:
    // Also makes itself the receiver's handler of abandoned blocks.  `warn`
    // gets the lines about the log (by default standard error).
    RecordCollector(TCGestMsg &receiver, std::string logPath, CollectorLines out,
                    CollectorLines warn = LinesTo(stderr));
    RecordCollector(TCGestMsg &receiver, std::string logPath, std::FILE *out)
        : RecordCollector(receiver, std::move(logPath), LinesTo(out))
    {
    }

    void PMsgHandler(platform::ThreadMessage &message, bool &handled);
    // Collects what a dead collector left in `abandoned`; returns how many.
    std::size_t CollectAbandoned(TOBuffer &abandoned);
    // Tries the waiting records again, oldest first.
    void Retry();
    // Hands each record on once it is whole in the log (another place for
    // the records, such as the system journal).
    void SetAfterLogged(LoggedRecords after) { afterLogged_ = std::move(after); }

    // The line printed for a record (UTF-8, control characters shown as '?').
    static std::string DescribeRecord(const TPError &record);

    std::size_t Collected() const { return collected_; }
    // Records sent to this collector that are not in its log yet.
    std::size_t Waiting() const { return waiting_.size() + leftOver_.size(); }

private:
    // Reads item `id` of `buffer`, which this collector has taken.
    bool ReadTaken(TOBuffer &buffer, std::uint16_t id, TPError &record) const;
    void Print(const TPError &record, std::uint16_t id, const char *note);
    // Appends `record`; on failure warns once per run of failures.
    bool Log(const TPError &record);
    // Copies the records of a dead collector's block that could not be
    // logged into the own block, as waiting records.
    void ParkLeftOver();

    TCGestMsg &receiver_;
    std::string logPath_;
    CollectorLines out_;
    CollectorLines warn_;
    LoggedRecords afterLogged_;
    std::size_t collected_ = 0;
    std::deque<std::uint16_t> waiting_;   // items sent, in the order of their messages
    std::vector<TPError> leftOver_;       // from a dead collector, not logged, not parked yet
    bool logFailing_ = false;
};

} // namespace convtaux
