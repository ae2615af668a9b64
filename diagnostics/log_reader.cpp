#include "diagnostics/log_reader.h"

#include "diagnostics/status_record_codec.h"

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
        records.push_back(DecodeStatusRecord(bytes));
    }
    const std::size_t used = whole * kStatusRecordSize;
    std::memmove(buffer_.data(), buffer_.data() + used, filled_ - used);
    filled_ -= used;
    recordsRead_ += whole;
    return !records.empty();
}

std::string DescribeReadError(const platform::SystemError &error)
{
    if (error.code == EISDIR)
        return "is a folder";
    return std::strerror(error.code);
}

} // namespace convtaux
