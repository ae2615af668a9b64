#pragma once
// Status records read back from the system journal: the CONVTAUX_RECORD
// field (journal_fields.h) of each entry of `journalctl -o export` or
// `journalctl -o json` output (json-pretty and json-seq too), rebuilt into
// the 720 bytes they were made from.
//
//   journalctl -o export SYSLOG_IDENTIFIER=convtaux | convtaux-log --from-journal
//
//   JournalRecords got = ReadJournalRecords(output);
//   got.records     the records, in the order of the entries
//   got.skipped     entries without CONVTAUX_RECORD (other programs')
//   got.problems    "entry 7: CONVTAUX_RECORD is not 1440 hexadecimal digits", ...
//
// The kind of output is told by its first byte that is not white space: "{"
// (or the record separator of json-seq) is JSON, anything else the export
// format.

#include <convtaux/status_record.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace convtaux {

struct JournalRecords {
    std::vector<TPError> records;
    std::size_t skipped = 0;
    // Entries with an unusable CONVTAUX_RECORD, and where the output stops
    // making sense (the rest of it is then not read).
    std::vector<std::string> problems;
};

JournalRecords ReadJournalRecords(std::string_view output);

} // namespace convtaux
