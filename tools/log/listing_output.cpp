#include "tools/log/listing_output.h"

#include <cstdio>

namespace convtaux {

ListingOutput::ListingOutput(bool json, std::string shownName) : json_(json), shownName_(std::move(shownName)) {}

bool ListingOutput::Write(std::uint64_t first, const std::vector<TPError> &block)
{
    std::string text;
    if (!json_) {
        for (std::size_t i = 0; i < block.size(); ++i)
            aligned_.Widen(first + i, block[i]);
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        text += json_ ? FormatJsonRecord(first + i, block[i]) : aligned_.Line(first + i, block[i]);
        text += '\n';
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return false;
    for (std::size_t i = 0; i < block.size(); ++i) {
        for (const std::string &note : RecordAnomalies(block[i])) {
            std::fprintf(stderr, "convtaux-log: %s: record %llu: %s, shown cut to 100\n", shownName_.c_str(),
                         static_cast<unsigned long long>(first + i), note.c_str());
            damaged_ = true;
        }
    }
    return true;
}

} // namespace convtaux
