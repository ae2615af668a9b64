#pragma once
// convtaux-log's two ways between log files and the system journal.
//
//   convtaux-log --to-journal MSG_SERV.LOG old/MSG_SERV.LOG
//       sends every record of each file to the journal, one entry each, with
//       the fields the message server gives the records it collects
//       (diagnostics/journal_fields.h); CONVTAUX_TIME is the time of sending
//       and CONVTAUX_LOG the file's absolute path.
//   journalctl -o export SYSLOG_IDENTIFIER=convtaux | convtaux-log --from-journal [--json]
//       lists the records rebuilt from their CONVTAUX_RECORD fields exactly
//       as convtaux-log lists a log file holding them in that order.

#include <string>
#include <vector>

namespace convtaux::log_tool {

inline constexpr int kWhole = 0;     // every record sent or listed
inline constexpr int kDamaged = 1;   // done, damaged data told on standard error
inline constexpr int kFailed = 2;    // stopped: unreadable input, journal or output failed

int SendLogsToJournal(const std::vector<std::string> &paths);
int ListFromJournal(bool json);

} // namespace convtaux::log_tool
