#pragma once
// Reads a log file back into status records, a block at a time, in constant
// memory: a log of any length, a FIFO or standard input.
//
//   LogReader reader(std::move(file));          // a platform::InputFile
//   std::vector<TPError> block;
//   while (reader.ReadBlock(block))             // up to kBlockRecords records
//       for (const TPError &rec : block) ...;
//   reader.Status()     -> success, or the read error that stopped it early
//                          (DescribeReadError gives its words)
//   reader.TailBytes()  -> bytes of an incomplete last record (0..719)
//
// Records are decoded field by field (status_record_codec.h); nothing is
// checked or changed, a length byte over 100 included.  A filler record (a
// cut-short record filled up to the boundary by a later writer, last byte
// platform::kRecordFillerByte; platform/posix/record_file.h) is skipped and
// counted.

#include <convtaux/log_reader.h>

#include <convtaux/status_record.h>
#include "platform/posix/input_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convtaux {

class LogReader {
public:
    static constexpr std::size_t kBlockRecords = 364;   // 262,080 bytes a read

    explicit LogReader(platform::InputFile file);

    // Replaces `records` with the next records: at least one, as soon as one
    // read brought whole records, and at most kBlockRecords.  False at the
    // end or after an error, with `records` empty.
    bool ReadBlock(std::vector<TPError> &records);

    // Records handed out, and filler records skipped.
    std::uint64_t RecordsRead() const { return recordsRead_; }
    std::uint64_t FillerRecords() const { return fillers_; }
    std::size_t TailBytes() const { return filled_; }
    // Success, or the error of the read that ended the reading early.
    const platform::SysResult<void> &Status() const { return status_; }

private:
    platform::InputFile file_;
    std::vector<unsigned char> buffer_;
    std::size_t filled_ = 0;   // bytes in buffer_ not yet decoded (< 720 between calls)
    std::uint64_t recordsRead_ = 0;
    std::uint64_t fillers_ = 0;
    bool ended_ = false;
    platform::SysResult<void> status_;
};

// The last `count` whole records of the log at `path`, oldest first (fewer
// when it holds fewer; none when it is missing or unreadable).  A regular
// file is read from its end, so the cost does not grow with its length.
// For the message server's record collector; not exported.
std::vector<TPError> ReadLastLogRecords(const std::string &path, std::size_t count);

// A reader's words for a system error: "No such file or directory", and
// "is a folder" for a folder.
std::string DescribeReadError(const platform::SystemError &error);

} // namespace convtaux
