#include "tools/log/journal_modes.h"

#include "diagnostics/journal_fields.h"
#include "diagnostics/journal_reader.h"
#include "diagnostics/log_reader.h"
#include "platform/journal/system_journal.h"
#include "platform/posix/input_file.h"
#include "tools/log/listing_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>

namespace convtaux::log_tool {
namespace {

// Sends the records of one file; its exit status.
int SendLog(const std::string &path)
{
    const char *name = path.c_str();
    auto input = platform::InputFile::Open(path);
    if (!input) {
        std::fprintf(stderr, "convtaux-log: cannot read %s: %s\n", name, DescribeReadError(input.error()).c_str());
        return kFailed;
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    const std::string logField = absolute.empty() ? path : absolute.lexically_normal().string();
    LogReader reader(std::move(*input));
    std::vector<TPError> block;
    std::uint64_t sent = 0;
    while (reader.ReadBlock(block)) {
        for (const TPError &record : block) {
            const JournalEntryContext context{JournalTime(std::chrono::system_clock::now()), logField};
            if (const auto done = platform::SendJournalEntry(JournalFields(record, context)); !done) {
                std::fprintf(stderr, "convtaux-log: %s: the journal does not take records (%s); %llu sent\n",
                             name, done.error().Describe().c_str(), static_cast<unsigned long long>(sent));
                return kFailed;
            }
            ++sent;
        }
    }
    std::printf("%s: %llu records sent to the journal\n", name, static_cast<unsigned long long>(sent));
    if (!reader.Status()) {
        std::fprintf(stderr, "convtaux-log: %s: read stopped after record %llu: %s\n", name,
                     static_cast<unsigned long long>(reader.RecordsRead()),
                     DescribeReadError(reader.Status().error()).c_str());
        return kFailed;
    }
    if (reader.FillerRecords() != 0 || reader.TailBytes() != 0) {
        std::fprintf(stderr, "convtaux-log: %s: %llu cut-short records and %zu bytes of an incomplete record not sent\n",
                     name, static_cast<unsigned long long>(reader.FillerRecords()), reader.TailBytes());
        return kDamaged;
    }
    return kWhole;
}

// The whole of standard input; false, told, when it cannot be read.
bool ReadStandardInput(std::string &text)
{
    platform::InputFile in = platform::InputFile::StandardInput();
    std::vector<unsigned char> buffer(1 << 18);
    for (;;) {
        const auto got = in.Read(buffer);
        if (!got) {
            std::fprintf(stderr, "convtaux-log: cannot read (standard input): %s\n",
                         DescribeReadError(got.error()).c_str());
            return false;
        }
        if (*got == 0)
            return true;
        text.append(reinterpret_cast<const char *>(buffer.data()), *got);
    }
}

} // namespace

int SendLogsToJournal(const std::vector<std::string> &paths)
{
    int status = kWhole;
    for (const std::string &path : paths) {
        status = std::max(status, SendLog(path));
        if (std::fflush(stdout) != 0)
            return kFailed;
        if (status == kFailed)
            return status;
    }
    return status;
}

int ListFromJournal(bool json)
{
    std::string text;
    if (!ReadStandardInput(text))
        return kFailed;
    const JournalRecords read = ReadJournalRecords(text);
    text.clear();
    text.shrink_to_fit();

    // Blocks as a log file of these records is read, so that the columns
    // widen at the same places.
    ListingOutput out(json, "(journal)");
    const std::vector<TPError> &records = read.records;
    if (!records.empty())
        out.ExpectIndexesUpTo(records.size() - 1);
    for (std::size_t first = 0; first < records.size(); first += LogReader::kBlockRecords) {
        const std::size_t end = std::min(records.size(), first + LogReader::kBlockRecords);
        const std::vector<TPError> block(records.begin() + static_cast<std::ptrdiff_t>(first),
                                         records.begin() + static_cast<std::ptrdiff_t>(end));
        if (!out.Write(first, block)) {
            std::fprintf(stderr, "convtaux-log: cannot write the listing: %s\n",
                         platform::EnglishErrorText(errno).c_str());
            return kFailed;
        }
    }
    for (const std::string &problem : read.problems)
        std::fprintf(stderr, "convtaux-log: (journal): %s\n", problem.c_str());
    return read.problems.empty() && !out.Damaged() ? kWhole : kDamaged;
}

} // namespace convtaux::log_tool
