#pragma once
// The collecting end of the error link: for each item message (1134) of its
// receiver's kind, reads the 720-byte status record from the item, appends it
// to a log file (the library's log format), prints one readable line and
// releases the item.
//
//   RecordCollector collector(receiver, "MSG_SERV.LOG", stdout);
//   platform::SetApplicationMessageHook(
//       [&](platform::ThreadMessage &m, bool &handled) { collector.PMsgHandler(m, handled); });
//   // prints: record 1 item 0: convtaux U_TaskL TCTaskList code 3 sub-code 1 path "\PListTask\_FInitFail" text ""
//
// Messages that name a free or unsent item, an item outside the block or
// another kind are ignored and left unhandled.

#include "diagnostics/status_record.h"
#include "messaging/gest_msg.h"

#include <cstdio>
#include <string>

namespace convtaux {

class RecordCollector {
public:
    RecordCollector(TCGestMsg &receiver, std::string logPath, std::FILE *out);

    void PMsgHandler(platform::ThreadMessage &message, bool &handled);

    // The line printed for a record (UTF-8, control characters shown as '?').
    static std::string DescribeRecord(const TPError &record);

    std::size_t Collected() const { return collected_; }

private:
    TCGestMsg &receiver_;
    std::string logPath_;
    std::FILE *out_;
    std::size_t collected_ = 0;
};

} // namespace convtaux
