#pragma once
// Text forms of log records for people and programs.  Strings are shown by
// their length byte, their Windows-1252 bytes turned into UTF-8.  In the
// aligned listing control characters are shown as \xNN, so that a log file
// cannot drive the terminal, and a backslash as \\, so that the text "\x1B"
// and an ESC byte differ.
//
//   AlignedListing listing;
//   listing.Widen(0, rec);  listing.Line(0, rec)  ->
//     "0  convtaux  U_TaskL  TCTaskList  \\_FInitFail  3  1"
//     index, ExeName, ModuleName, ObjectName, CallPath, Code, SubCode, ErrText,
//     each column padded to the widest value it has been widened with
//
//   FormatJsonRecord(0, rec)  ->
//     {"index":0,"ExeName":"convtaux","ModuleName":"U_TaskL",
//      "ObjectName":"TCTaskList","CallPath":"\\_FInitFail","Code":3,
//      "SubCode":1,"ErrText":""}                         (on one line)

#include <convtaux/status_record.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace convtaux {

// Column widths that only grow: a listing printed block by block widens the
// columns with each block before printing it, so rows stay aligned within a
// block and columns never shrink.
class AlignedListing {
public:
    // The widest index expected (from a file's size), so that the first
    // column keeps its width as the listing goes on.
    void ExpectIndexesUpTo(std::uint64_t lastIndex);
    void Widen(std::uint64_t index, const TPError &rec);
    std::string Line(std::uint64_t index, const TPError &rec) const;

private:
    static constexpr std::size_t kColumns = 8;
    using Row = std::array<std::string, kColumns>;
    static Row Cells(std::uint64_t index, const TPError &rec);

    std::array<std::size_t, kColumns> widths_{};
};

// The whole listing of `records` at once, every column as wide as its
// widest value.
std::vector<std::string> FormatAlignedListing(const std::vector<TPError> &records);

std::string FormatJsonRecord(std::size_t index, const TPError &rec);

// The columns of a listing line after the index, without padding:
//   "convtaux  U_TaskL  TCTaskList  \\_FInitFail  3  1"
std::string FormatRecordText(const TPError &rec);

// Notes on fields whose length byte is over 100 ("ExeName length 200 is over
// 100"); such strings are shown cut to 100.
std::vector<std::string> RecordAnomalies(const TPError &rec);

} // namespace convtaux
