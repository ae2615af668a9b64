#include "diagnostics/log_reader.h"

#include "diagnostics/status_record_codec.h"
#include "platform/posix/record_file.h"

#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

namespace convtaux {

LogReader::LogReader(platform::InputFile file)
    : file_(std::move(file)), buffer_(kBlockRecords * kStatusRecordSize)
{
}

bool LogReader::ReadBlock(std::vector<TPError> &records)
{
    records.clear();
    while (!ended_ && filled_ < kStatusRecordSize) {
        const auto n = file_.Read(std::span(buffer_).subspan(filled_));
        if (!n) {
            error_ = DescribeReadError(n.error());
            ended_ = true;
        } else if (*n == 0) {
            ended_ = true;
        } else {
            filled_ += *n;
        }
    }
    const std::size_t whole = filled_ / kStatusRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
        const std::span<const unsigned char, kStatusRecordSize> bytes(&buffer_[i * kStatusRecordSize],
                                                                      kStatusRecordSize);
        if (bytes.back() == platform::kRecordFillerByte)
            ++fillers_;
        else
            records.push_back(DecodeStatusRecord(bytes));
    }
    const std::size_t used = whole * kStatusRecordSize;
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
    log.error = reader.Error();
    return log;
}

std::optional<TPError> ReadLastLogRecord(const std::string &path)
{
    auto file = platform::InputFile::Open(path);
    if (!file)
        return std::nullopt;
    LogReader reader(std::move(*file));
    std::vector<TPError> block;
    std::optional<TPError> last;
    while (reader.ReadBlock(block))
        last = block.back();
    if (!reader.Error().empty())
        return std::nullopt;
    return last;
}

std::string DescribeReadError(const platform::SystemError &error)
{
    if (error.code == EISDIR)
        return "is a folder";
    return platform::EnglishErrorText(error.code);
}

} // namespace convtaux
