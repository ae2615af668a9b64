#pragma once
// A status record as an entry of the system journal: one field per part of
// the record, the record's 720 bytes in hexadecimal (CONVTAUX_RECORD) so that
// a reader can rebuild it exactly, and the journal's own MESSAGE, PRIORITY
// and SYSLOG_IDENTIFIER (docs/formats/journal-fields.md).
//
//   JournalFields(rec, {.time = "2026-12-17T21:50:01.123456Z", .log = "/home/u/MSG_SERV.LOG"})
//     -> {"MESSAGE=convtaux  U_TaskL  TCTaskList  \\_FInitFail  3  1", "PRIORITY=3",
//         "SYSLOG_IDENTIFIER=convtaux", "CONVTAUX_CODE=3", "CONVTAUX_SUB_CODE=1",
//         "CONVTAUX_EXE=convtaux", ..., "CONVTAUX_RECORD=000001030100...", ...}
//
// Texts are the records' Windows-1252 strings turned into UTF-8, as long as
// their length byte says (clamped to 100).  MESSAGE is the record as
// convtaux-log lists it, without the index.

#include <convtaux/status_record.h>
#include <convtaux/status_record_codec.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convtaux {

inline constexpr std::string_view kJournalIdentifier = "convtaux";
inline constexpr std::string_view kRecordField = "CONVTAUX_RECORD";

// What the journal entry says beyond the record, which holds no time and no
// place of its own.
struct JournalEntryContext {
    std::string time;   // when the record was collected or imported (JournalTime)
    std::string log;    // the log file that holds the record
};

// The journal's syslog priority for a status code: 0 success 6 (info),
// 1 no outcome yet 5 (notice), 10 invalid argument or state 4 (warning),
// 8 creation or allocation failed 2 (critical), every other code 3 (error).
int JournalPriority(std::uint8_t code);

std::vector<std::string> JournalFields(const TPError &rec, const JournalEntryContext &context);

// "2026-12-17T21:50:01.123456Z": UTC, microseconds.
std::string JournalTime(std::chrono::system_clock::time_point when);

// The 720 bytes in hexadecimal, two lower-case digits a byte, and back;
// nothing when `hex` is not exactly 1440 hexadecimal digits.
std::string RecordHex(const StatusRecordBytes &bytes);
std::optional<StatusRecordBytes> RecordFromHex(std::string_view hex);

} // namespace convtaux
