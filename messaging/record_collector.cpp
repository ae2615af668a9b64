/*
 * Collects status records sent as item messages. PMsgHandler filters the message, takes the item
 * (Sent 1 -> 2), decodes its bytes, appends the record to the log, frees the item and prints a
 * line. CollectAbandoned goes over a block left by a dead collector in two passes. First it
 * rewrites each item that collector had taken, unless the item equals the log's last record. Then
 * it takes and writes each item still sent, and marks every item of both passes collected. Print
 * numbers every line with the running count in collected_, shared by both paths.
 */
#include "messaging/record_collector.h"

#include "diagnostics/log_file.h"
#include "diagnostics/log_reader.h"
#include "diagnostics/status_record_codec.h"
#include "platform/codepage_1252.h"

#include <cstring>
#include <optional>
#include <span>

namespace convtaux {
namespace {

// The text is converted from code page 1252 first, so the bytes of multi-byte UTF-8 characters
// (all 0x80 or above) stay intact and only single-byte controls change; a tab (0x09) prints as
// '?'.
std::string Readable(const ShortString100 &text)
{
    std::string utf8 = platform::Cp1252ToUtf8(ShortStringText(text));
    for (char &c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return utf8;
}

// An item's state pairs its used flag with its sent value; ChangeItemState moves an item only from
// the exact state given as its first argument.
constexpr ItemState kSent{1, kSentYes};
constexpr ItemState kTaken{1, kSentCollecting};
constexpr ItemState kCollected{1, kSentCollected};
constexpr ItemState kFree{0, kSentNot};
constexpr const char *kLeftNote = " (left by a dead receiver)";

// The bytes of the last whole record of the log at `path`, if any.
std::optional<StatusRecordBytes> LastRecordOf(const std::string &path)
{
    const std::optional<TPError> last = ReadLastLogRecord(path);
    if (!last)
        return std::nullopt;
    return EncodeStatusRecord(*last);
}

} // namespace

RecordCollector::RecordCollector(TCGestMsg &receiver, std::string logPath, std::FILE *out)
    : receiver_(receiver), logPath_(std::move(logPath)), out_(out)
{
    // The receiver calls back through `this`, so the collector must outlive the receiver's use of
    // this handler.
    receiver_.SetAbandonedBlockHandler([this](TOBuffer &abandoned) { CollectAbandoned(abandoned); });
}

std::string RecordCollector::DescribeRecord(const TPError &record)
{
    return Readable(record.ExeName) + " " + Readable(record.ModuleName) + " "
           + Readable(record.ObjectName) + " code " + std::to_string(record.Code) + " sub-code "
           + std::to_string(record.SubCode) + " path \"" + Readable(record.CallPath) + "\" text \""
           + Readable(record.ErrText) + "\"";
}

bool RecordCollector::ReadTaken(TOBuffer &buffer, std::uint16_t id, TPError &record) const
{
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    // Fails without touching `record` when the item cannot be read or the block's items are
    // shorter than one status record; exactly kStatusRecordSize bytes are copied.
    if (!buffer.ReadItem(id, desc, data) || data == nullptr || buffer.BuffSize < kStatusRecordSize)
        return false;
    StatusRecordBytes bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    record = DecodeStatusRecord(bytes);
    return true;
}

void RecordCollector::Print(const TPError &record, std::uint16_t id, const char *note, bool logged)
{
    // The count grows even when out_ is null, so the first printed line reads "record 1" and
    // Collected() counts unprinted records too.
    ++collected_;
    if (out_) {
        std::fprintf(out_, "record %zu item %u%s%s: %s\n", collected_, static_cast<unsigned>(id), note,
                     logged ? "" : " (not logged)", DescribeRecord(record).c_str());
        std::fflush(out_);
    }
}

void RecordCollector::PMsgHandler(platform::ThreadMessage &message, bool &handled)
{
    // Other messages, other kinds, ids beyond 16 bits or items too small for a record return with
    // `handled` left false.
    if (message.message != kItemMessage || message.lParam != receiver_.Kind_
        || message.wParam > 0xFFFFu || receiver_.RecSize_ < kStatusRecordSize)
        return;
    const auto id = static_cast<std::uint16_t>(message.wParam);
    TOBuffer &buffer = receiver_.Buffer_;
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    if (!buffer.ReadItem(id, desc, data) || data == nullptr)
        return;
    // Taking the item first: an emitter that could not post its 1134 takes
    // a sent item back only while it is still just sent.
    if (!buffer.ChangeItemState(id, kSent, kTaken))
        return;
    handled = true;
    TPError record{};
    ReadTaken(buffer, id, record);
    const bool logged = AppendStatusRecordTo(logPath_, record);
    // The item is freed whatever the append returned; Print then marks a failed append " (not
    // logged)".
    buffer.ChangeItemState(id, kTaken, kFree);
    Print(record, id, "", logged);
}

std::size_t RecordCollector::CollectAbandoned(TOBuffer &abandoned)
{
    if (abandoned.BuffSize < kStatusRecordSize)
        return 0;
    const std::uint16_t items = abandoned.StateItemCount();
    std::size_t count = 0;
    // Only items both asked for and readable are printed and counted; every item passed in is then
    // moved from taken to collected.
    auto collect = [&](std::uint16_t id, bool write) {
        TPError record{};
        if (write && ReadTaken(abandoned, id, record)) {
            Print(record, id, kLeftNote, AppendStatusRecordTo(logPath_, record));
            ++count;
        }
        abandoned.ChangeItemState(id, kTaken, kCollected);
    };
    // First the item the dead collector had taken, against the log as it
    // left it: written unless it died before writing.
    const std::optional<StatusRecordBytes> last = LastRecordOf(logPath_);
    // If the dead collector had written item 2 but died before freeing it, the log's last record
    // equals item 2's encoding, so item 2 is marked collected without a second write.
    for (std::uint16_t id = 0; id < items; ++id) {
        TPError record{};
        if (abandoned.ItemStateOf(id) == kTaken)
            collect(id, ReadTaken(abandoned, id, record) && last != EncodeStatusRecord(record));
    }
    // Only items this collector manages to take from Sent 1 are collected, so an item an emitter
    // took back meanwhile is skipped.
    for (std::uint16_t id = 0; id < items; ++id)
        if (abandoned.ChangeItemState(id, kSent, kTaken))
            collect(id, true);
    // Counts the records printed, not the taken items marked collected without being written.
    return count;
}

} // namespace convtaux
