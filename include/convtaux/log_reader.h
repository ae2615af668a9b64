#pragma once
// Reads a log file (<convtaux/log_file.h>) back into status records.
// Records are decoded field by field (<convtaux/status_record_codec.h>);
// nothing is checked or changed, a length byte over 100 included: show a
// string through ShortStringText.  A filler record (a cut-short record that a
// later writer filled up to the record boundary, its last byte 0xFF) is
// skipped and counted.

#include <convtaux/export.h>
#include <convtaux/status_record.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convtaux {

// The whole log at `path` in memory, for tests and small logs:
//
//   LogContents log = ReadLogFile("convtaux.LOG");
//   if (!log.error.empty())  -> could not be read (message says why)
//   log.records              -> every whole 720-byte record, in file order
//   log.tailBytes            -> bytes of an incomplete last record (0..719)
struct LogContents {
    std::vector<TPError> records;
    std::size_t tailBytes = 0;
    std::uint64_t fillerRecords = 0;   // skipped
    std::string error; // empty when the file was read
};
CONVTAUX_DIAGNOSTICS_EXPORT LogContents ReadLogFile(const std::string &path);

// The last whole record of the log at `path`, read in constant memory;
// nothing when the log is missing, unreadable or holds no whole record.
CONVTAUX_DIAGNOSTICS_EXPORT std::optional<TPError> ReadLastLogRecord(const std::string &path);

} // namespace convtaux
