#pragma once
// Text forms of log records for people and programs.  Strings are shown by
// their length byte, their Windows-1252 bytes turned into UTF-8; control
// characters are shown as \xNN in the aligned listing so that a log file
// cannot drive the terminal.
//
//   FormatAlignedListing(records)  ->
//     "0  convtaux  U_TaskL  TCTaskList  \_FInitFail  3  1"
//     one line per record, columns padded to the widest value:
//     index, ExeName, ModuleName, ObjectName, CallPath, Code, SubCode, ErrText
//
//   FormatJsonRecord(0, rec)  ->
//     {"index":0,"ExeName":"convtaux","ModuleName":"U_TaskL",
//      "ObjectName":"TCTaskList","CallPath":"\\_FInitFail","Code":3,
//      "SubCode":1,"ErrText":""}                         (on one line)

#include "diagnostics/status_record.h"

#include <string>
#include <vector>

namespace convtaux {

std::vector<std::string> FormatAlignedListing(const std::vector<TPError> &records);

std::string FormatJsonRecord(std::size_t index, const TPError &rec);

// Notes on fields whose length byte is over 100 ("ExeName length 200 is over
// 100"); such strings are shown cut to 100.
std::vector<std::string> RecordAnomalies(const TPError &rec);

} // namespace convtaux
