/*
 * Carries out convtaux-log's two journal modes. SendLogsToJournal passes each file to SendLog,
 * which sends one journal entry per record and stops at the first refusal; files are handled in
 * order until one gives kFailed. ListFromJournal reads all of standard input, rebuilds the records
 * with ReadJournalRecords and hands them to ListingOutput in blocks of LogReader's size. Both tell
 * problems on standard error through Tell and return kWhole, kDamaged or kFailed.
 */
#include "tools/log/journal_modes.h"

#include "diagnostics/journal_fields.h"
#include "diagnostics/journal_reader.h"
#include "diagnostics/log_reader.h"
#include "platform/journal/system_journal.h"
#include "platform/posix/input_file.h"
#include "tools/log/listing_output.h"
#include "tools/log/log_messages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>

namespace convtaux::log_tool {
namespace {

// One line of the program's own on standard error.
void Tell(std::string_view text)
{
    std::fputs(log_messages::ErrorLine(text).c_str(), stderr);
}

// Sends the records of one file; its exit status.
int SendLog(const std::string &path)
{
    auto input = platform::InputFile::Open(path);
    if (!input) {
        Tell(log_messages::CannotRead(path, DescribeReadError(input.error())));
        return kFailed;
    }
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // If absolute() fails it returns an empty path and the path as given becomes the CONVTAUX_LOG
    // field; otherwise the normalized absolute path.
    const std::string logField = absolute.empty() ? path : absolute.lexically_normal().string();
    LogReader reader(std::move(*input));
    std::vector<TPError> block;
    std::uint64_t sent = 0;
    while (reader.ReadBlock(block)) {
        for (const TPError &record : block) {
            // Built for each record, so each entry's time is the moment that record is sent.
            const JournalEntryContext context{JournalTime(std::chrono::system_clock::now()), logField};
            if (const auto done = platform::SendJournalEntry(JournalFields(record, context)); !done) {
                // sent counts the records of this file that reached the journal before the
                // refusal.
                Tell(log_messages::About(path, log_messages::JournalRefuses(done.error().Describe(), sent)));
                return kFailed;
            }
            ++sent;
        }
    }
    // Printed even when the read then turns out to have stopped early or left damaged data.
    std::fputs(log_messages::SentToJournal(path, sent).c_str(), stdout);
    if (!reader.Status()) {
        Tell(log_messages::About(path, log_messages::ReadStopped(reader.RecordsRead(), DescribeReadError(reader.Status().error()))));
        return kFailed;
    }
    // Filler records and a trailing partial record are never sent; they make the file kDamaged,
    // not kFailed.
    if (reader.FillerRecords() != 0 || reader.TailBytes() != 0) {
        Tell(log_messages::About(path, log_messages::NotSent(reader.FillerRecords(), reader.TailBytes())));
        return kDamaged;
    }
    return kWhole;
}

// The whole of standard input; false, told, when it cannot be read.
bool ReadStandardInput(std::string &text)
{
    platform::InputFile in = platform::InputFile::StandardInput();
    // Reads in chunks of 1 << 18 bytes until a read returns zero bytes, the end of input.
    std::vector<unsigned char> buffer(1 << 18);
    for (;;) {
        const auto got = in.Read(buffer);
        if (!got) {
            Tell(log_messages::CannotRead(log_messages::kStandardInputName, DescribeReadError(got.error())));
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
        // std::max keeps the worst status so far: a damaged file followed by a whole one still
        // gives kDamaged, while kFailed stops the loop once stdout is flushed.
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
    // Frees the raw input once the records are rebuilt, so only the records stay in memory while
    // listing.
    text.clear();
    text.shrink_to_fit();

    // Blocks as a log file of these records is read, so that the columns
    // widen at the same places.
    ListingOutput out(json, std::string(log_messages::kJournalName));
    const std::vector<TPError> &records = read.records;
    // Guarded because size() - 1 would wrap around on an empty list.
    if (!records.empty())
        out.ExpectIndexesUpTo(records.size() - 1);
    // Each block starts at a multiple of kBlockRecords, the index LogReader would give its first
    // record, so aligned columns widen at the same records as for a log file.
    for (std::size_t first = 0; first < records.size(); first += LogReader::kBlockRecords) {
        const std::size_t end = std::min(records.size(), first + LogReader::kBlockRecords);
        const std::vector<TPError> block(records.begin() + static_cast<std::ptrdiff_t>(first),
                                         records.begin() + static_cast<std::ptrdiff_t>(end));
        if (!out.Write(first, block)) {
            Tell(log_messages::CannotWriteListing(platform::EnglishErrorText(errno)));
            return kFailed;
        }
    }
    // Parse problems are told only after the whole listing has been written.
    for (const std::string &problem : read.problems)
        Tell(log_messages::About(log_messages::kJournalName, problem));
    // Either a parse problem or an over-long length byte seen by ListingOutput gives kDamaged.
    return read.problems.empty() && !out.Damaged() ? kWhole : kDamaged;
}

} // namespace convtaux::log_tool
