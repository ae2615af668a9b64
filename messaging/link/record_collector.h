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
// the records sent after it, in the order of their messages.  Each waiting
// record is one reservation (item and generation): an item taken back by its
// emitter and sent again by another is a new record, queued behind the ones
// sent before it, and its old place is skipped.  The collector then says once
// why the log cannot be written (`warn`), and tries the waiting records
// again, oldest first, on each new record and on each Retry(); once the log
// takes them it says so.  An emitter may take a waiting item back meanwhile
// (Sent 1 -> free): it is then skipped.
//
// The collector also collects what a collector of the same name left when it
// died: its receiver keeps that block while it holds records
// (TCGestMsg::SetAbandonedBlockHandler), and CollectAbandoned queues every
// record still there ahead of new ones: the items the dead collector had
// taken (Sent 2) that are not among the last records of the log (it was
// killed before it could write them), then those still sent (Sent 1).  An
// item it had taken and written, or left collected (Sent 3), is freed.
// Those lines read "record N item I (left by a dead receiver): ...".  Records
// the log does not take wait in the block like any other.

#include <convtaux/status_record.h>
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

    // Queues the record of an item message and logs what waits (Retry).
    void PMsgHandler(platform::ThreadMessage &message, bool &handled);
    // Only queues it: true when the message named a sent record of this
    // kind (handled).  A caller that takes many messages at once queues them
    // all, then calls Retry() once, which logs them with one write.
    bool Enqueue(const platform::ThreadMessage &message);
    // Called with the records of each append, in their order, right after
    // they are whole in the log (and before their lines are printed).
    using LoggedRecords = std::function<void(std::span<const TPError> records)>;
    void SetLoggedRecordsHandler(LoggedRecords handler);
    // Queues what a dead collector left in `block` (the receiver's own, kept
    // from it) and tries to log it; returns how many records were queued.
    std::size_t CollectAbandoned(TOBuffer &block);
    // Logs the waiting records, oldest first, up to kBatchRecords with each
    // write; on a failure the ones not written go on waiting.
    void Retry();
    static constexpr std::size_t kBatchRecords = 256;

    // The line printed for a record (UTF-8, control characters shown as '?').
    static std::string DescribeRecord(const TPError &record);

    std::size_t Collected() const { return collected_; }
    // Records sent to this collector that are not in its log yet.
    std::size_t Waiting() const { return waiting_.size(); }

private:
    // Reads item `id` of `buffer`, which this collector has taken.
    bool ReadTaken(TOBuffer &buffer, std::uint16_t id, TPError &record) const;
    void Print(const TPError &record, std::uint16_t id, const char *note);
    // Appends `records`; how many are whole in the log (the first ones).
    // On failure warns once per run of failures.
    std::size_t Log(std::span<const TPError> records);
    // Takes up to kBatchRecords waiting records (Sent 1 -> 2) off the queue.
    std::size_t TakeBatch(std::vector<ItemToken> &tokens, std::vector<TPError> &records);

    TCGestMsg &receiver_;
    std::string logPath_;
    CollectorLines out_;
    CollectorLines warn_;
    std::size_t collected_ = 0;
    std::deque<ItemToken> waiting_;      // records sent, in the order of their messages
    std::vector<ItemToken> leftBehind_;   // the waiting ones a dead collector left
    bool logFailing_ = false;
    std::vector<ItemToken> batchTokens_;   // the batch being logged
    std::vector<TPError> batchRecords_;
    LoggedRecords logged_;
};

} // namespace convtaux
