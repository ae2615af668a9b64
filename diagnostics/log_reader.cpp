/*
 * Reads log records back in blocks, one kStatusRecordSize bytes each. LogReader keeps a buffer of
 * kBlockRecords records. ReadBlock reads until at least one whole record is buffered or the input
 * ends, decodes the whole records while counting and skipping fillers, and moves the leftover
 * partial bytes to the buffer front for the next call. ReadLogFile collects every block.
 * ReadLastLogRecords reads a regular file backwards by position, and any other input is read
 * through while only the newest records are kept.
 */
#include "diagnostics/log_reader.h"

#include <convtaux/status_record_codec.h>
#include "platform/posix/record_file.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <span>
#include <utility>

namespace convtaux {
namespace {

bool IsFiller(std::span<const unsigned char> record)
{
    // Every caller passes a full-size record span, so back() is the record's last byte.
    return record.back() == platform::kRecordFillerByte;
}

} // namespace

// The buffer holds kBlockRecords whole records, 364 × 720 = 262,080 bytes.
LogReader::LogReader(platform::InputFile file)
    : file_(std::move(file)), buffer_(kBlockRecords * kStatusRecordSize)
{
}

bool LogReader::ReadBlock(std::vector<TPError> &records)
{
    records.clear();
    // Reading stops as soon as one whole record is buffered, even if the buffer is not full. A
    // pipe may deliver fewer than 720 bytes per read, so several reads can be needed.
    while (!ended_ && filled_ < kStatusRecordSize) {
        const auto n = file_.Read(std::span(buffer_).subspan(filled_));
        // A read error ends the reading and is kept in status_. Bytes already buffered are still
        // decoded below.
        if (!n) {
            status_ = n.error();
            ended_ = true;
        } else if (*n == 0) {
            ended_ = true;
        } else {
            filled_ += *n;
        }
    }
    // For example, filled_ 1500 gives 2 whole records. The 1440 used bytes are consumed and the 60
    // bytes left are moved to the front as the tail.
    const std::size_t whole = filled_ / kStatusRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
        const std::span<const unsigned char, kStatusRecordSize> bytes(&buffer_[i * kStatusRecordSize],
                                                                      kStatusRecordSize);
        if (IsFiller(bytes))
            ++fillers_;
        else
            records.push_back(DecodeStatusRecord(bytes));
    }
    const std::size_t used = whole * kStatusRecordSize;
    // memmove because the leftover range and the buffer start may overlap.
    std::memmove(buffer_.data(), buffer_.data() + used, filled_ - used);
    filled_ -= used;
    recordsRead_ += records.size();
    // A block of fillers only: read on.
    if (records.empty() && whole > 0)
        return ReadBlock(records);
    return !records.empty();
}

LogContents ReadLogFile(const std::string &path)
{
    // If the open fails, only the error is set and no records are returned. Records read before a
    // later read error are kept together with its description.
    LogContents log;
    auto file = platform::InputFile::Open(path);
    if (!file) {
        log.error = DescribeReadError(file.error());
        return log;
    }
    LogReader reader(std::move(*file));
    std::vector<TPError> block;
    while (reader.ReadBlock(block))
        log.records.insert(log.records.end(), block.begin(), block.end());
    log.tailBytes = reader.TailBytes();
    log.fillerRecords = reader.FillerRecords();
    if (!reader.Status())
        log.error = DescribeReadError(reader.Status().error());
    return log;
}

namespace {

// From a file that cannot be read at a position: every record read, the
// last `count` kept.
std::vector<TPError> LastRecordsReadThrough(platform::InputFile file, std::size_t count)
{
    LogReader reader(std::move(file));
    std::vector<TPError> block;
    // The deque holds at most count records: each new one is pushed and the oldest is dropped when
    // it is over. For example, count 2 over records A, B, C leaves B, C. A read error returns
    // nothing at all.
    std::deque<TPError> last;
    while (reader.ReadBlock(block)) {
        for (const TPError &record : block) {
            last.push_back(record);
            if (last.size() > count)
                last.pop_front();
        }
    }
    if (!reader.Status())
        return {};
    return {last.begin(), last.end()};
}

} // namespace

std::vector<TPError> ReadLastLogRecords(const std::string &path, std::size_t count)
{
    auto file = platform::InputFile::Open(path);
    // A count of 0 returns nothing without reading. A FIFO or standard input has no
    // RegularFileSize and is read through.
    if (!file || count == 0)
        return {};
    const std::optional<std::uint64_t> size = file->RegularFileSize();
    if (!size)
        return LastRecordsReadThrough(std::move(*file), count);
    // Backwards from the last whole record, a block at a time, past fillers.
    std::vector<TPError> newestFirst;
    std::vector<unsigned char> buffer(LogReader::kBlockRecords * kStatusRecordSize);
    // end counts whole records only, so a partial tail is ignored. For example, size 1500 gives
    // end 2.
    std::uint64_t end = *size / kStatusRecordSize;
    while (end > 0 && newestFirst.size() < count) {
        // The block starts at most kBlockRecords records before end, or at record 0.
        const std::uint64_t first = end > LogReader::kBlockRecords ? end - LogReader::kBlockRecords : 0;
        const std::span<unsigned char> bytes(buffer.data(), static_cast<std::size_t>(end - first) * kStatusRecordSize);
        const auto got = file->ReadAt(bytes, first * kStatusRecordSize);
        if (!got || *got != bytes.size())
            return {};   // unreadable, or cut short meanwhile
        // Walks from the newest record to the oldest, skips fillers and stops once count are
        // found. The reversal at return gives oldest first.
        for (std::uint64_t n = end; n > first && newestFirst.size() < count; --n) {
            const auto record = bytes.subspan(static_cast<std::size_t>(n - 1 - first) * kStatusRecordSize)
                                    .first<kStatusRecordSize>();
            if (!IsFiller(record))
                newestFirst.push_back(DecodeStatusRecord(record));
        }
        end = first;
    }
    return {newestFirst.rbegin(), newestFirst.rend()};
}

std::optional<TPError> ReadLastLogRecord(const std::string &path)
{
    // Empty when the file is missing, unreadable or holds no whole record that is not a filler.
    std::vector<TPError> last = ReadLastLogRecords(path, 1);
    if (last.empty())
        return std::nullopt;
    return last.front();
}

std::string DescribeReadError(const platform::SystemError &error)
{
    // A folder gets its own words. Every other error gets the platform's English text.
    if (error.code == EISDIR)
        return "is a folder";
    return platform::EnglishErrorText(error.code);
}

} // namespace convtaux
