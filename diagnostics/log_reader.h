#pragma once
// Reads a log file back into status records, for tools and tests.
//
//   LogContents log = ReadLogFile("convtaux.LOG");
//   if (!log.error.empty())  -> could not be read (message says why)
//   log.records              -> every whole 720-byte record, in file order
//   log.tailBytes            -> bytes of an incomplete last record (0..719)
//
// Records are decoded field by field (status_record_codec.h); nothing is
// checked or changed, a length byte over 100 included.

#include "diagnostics/status_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace convtaux {

struct LogContents {
    std::vector<TPError> records;
    std::size_t tailBytes = 0;
    std::string error; // empty when the file was read
};

LogContents ReadLogFile(const std::string &path);

} // namespace convtaux
