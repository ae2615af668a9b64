/*
 * Writes one block of records to standard output as aligned lines or JSON objects, then tells each
 * record's anomalies on standard error and records in damaged_ that any were found.
 */
#include "tools/log/listing_output.h"

#include <cstdio>

#include "tools/log/log_messages.h"

namespace convtaux {

ListingOutput::ListingOutput(bool json, std::string shownName) : json_(json), shownName_(std::move(shownName)) {}

bool ListingOutput::Write(std::uint64_t first, const std::vector<TPError> &block)
{
    std::string text;
    // Every record of the block widens the columns before any line is formed, so all lines of a
    // block share the same widths.
    if (!json_) {
        for (std::size_t i = 0; i < block.size(); ++i)
            aligned_.Widen(first + i, block[i]);
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        text += json_ ? FormatJsonRecord(first + i, block[i]) : aligned_.Line(first + i, block[i]);
        text += '\n';
    }
    // Written and flushed before the anomalies, so error lines follow the records they concern.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return false;
    for (std::size_t i = 0; i < block.size(); ++i) {
        for (const std::string &note : RecordAnomalies(block[i])) {
            std::fputs(log_messages::ErrorLine(log_messages::About(shownName_, log_messages::FieldShownCut(first + i, note)))
                           .c_str(),
                       stderr);
            damaged_ = true;
        }
    }
    return true;
}

} // namespace convtaux
