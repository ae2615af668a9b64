#include "messaging/link/record_collector.h"

#include "diagnostics/log_file.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_record_codec.h>
#include "platform/text/codepage_1252.h"
#include "platform/text/utf8_text.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstring>
#include <span>
#include <vector>

namespace convtaux {
namespace {

// Appends `text` in UTF-8, control characters shown as '?'.
void AppendReadable(std::string &out, const ShortString100 &text)
{
    for (const char c : ShortStringText(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            platform::AppendUtf8(out, platform::Cp1252ToCodePoint(byte));
        else
            out += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
}

void AppendNumber(std::string &out, std::uint64_t value)
{
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

// The line of a record, appended to `out`.
void AppendDescription(std::string &out, const TPError &record)
{
    AppendReadable(out, record.ExeName);
    out += ' ';
    AppendReadable(out, record.ModuleName);
    out += ' ';
    AppendReadable(out, record.ObjectName);
    out += " code ";
    AppendNumber(out, record.Code);
    out += " sub-code ";
    AppendNumber(out, record.SubCode);
    out += " path \"";
    AppendReadable(out, record.CallPath);
    out += "\" text \"";
    AppendReadable(out, record.ErrText);
    out += '"';
}

constexpr const char *kLeftNote = " (left by a dead receiver)";
// Room for the usual line: short names, a call path, no text.
constexpr std::size_t kLineReserve = 256;

bool Same(ItemToken a, ItemToken b)
{
    return a.id == b.id && a.generation == b.generation;
}

// The bytes of the last `count` whole records of the log at `path` (fewer
// when it holds fewer, none when it cannot be read).
std::vector<StatusRecordBytes> LastRecordsOf(const std::string &path, std::size_t count)
{
    std::vector<StatusRecordBytes> bytes;
    if (count == 0)
        return bytes;
    for (const TPError &record : ReadLastLogRecords(path, count))
        bytes.push_back(EncodeStatusRecord(record));
    return bytes;
}

} // namespace

CollectorLines LinesTo(std::FILE *file)
{
    return [file](const std::string &line) {
        if (file == nullptr)
            return;
        std::fputs((line + "\n").c_str(), file);
        std::fflush(file);
    };
}

RecordCollector::RecordCollector(TCGestMsg &receiver, std::string logPath, CollectorLines out,
                                 CollectorLines warn)
    : receiver_(receiver), logPath_(std::move(logPath)), out_(std::move(out)), warn_(std::move(warn))
{
    receiver_.SetAbandonedBlockHandler([this](TOBuffer &abandoned) { CollectAbandoned(abandoned); });
}

std::string RecordCollector::DescribeRecord(const TPError &record)
{
    std::string line;
    AppendDescription(line, record);
    return line;
}

bool RecordCollector::ReadTaken(TOBuffer &buffer, std::uint16_t id, TPError &record) const
{
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    if (!buffer.ReadItem(id, desc, data) || data == nullptr || buffer.BuffSize() < kStatusRecordSize)
        return false;
    // status_record.h checks at compile time that the struct's layout is
    // the record's.
    std::memcpy(&record, data, sizeof record);
    return true;
}

void RecordCollector::Print(const TPError &record, std::uint16_t id, const char *note)
{
    ++collected_;
    if (!out_)
        return;
    std::string line;
    line.reserve(kLineReserve);
    line += "record ";
    AppendNumber(line, collected_);
    line += " item ";
    AppendNumber(line, id);
    line += note;
    line += ": ";
    AppendDescription(line, record);
    out_(line);
}

std::size_t RecordCollector::Log(std::span<const TPError> records)
{
    std::size_t whole = 0;
    const auto appended = AppendStatusRecordsWithReason(logPath_, records, whole);
    if (appended) {
        if (logFailing_ && warn_)
            warn_("MSG_SERV.EXE: the log " + logPath_ + " takes records again");
        logFailing_ = false;
        return records.size();
    }
    if (!logFailing_ && warn_)
        warn_("MSG_SERV.EXE: cannot write the log " + logPath_ + " (" + appended.error().Describe()
              + "); the records wait in the block and are tried again");
    logFailing_ = true;
    return whole;
}

bool RecordCollector::Enqueue(const platform::ThreadMessage &message)
{
    if (message.message != kItemMessage || message.lParam != receiver_.Kind_()
        || message.wParam > 0xFFFFu || receiver_.RecSize_() < kStatusRecordSize)
        return false;
    const auto id = static_cast<std::uint16_t>(message.wParam);
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    const ItemWord word = TCGestMsg::Impl::Of(receiver_).Buffer_.ItemWordOf(id);
    if (!TCGestMsg::Impl::Of(receiver_).Buffer_.ReadItem(id, desc, data) || data == nullptr || word.state != kItemSent)
        return false;
    // A reused item is a new record: it takes its place behind the ones
    // sent before it, and its old place in the queue is skipped.
    const ItemToken token{id, word.generation};
    if (std::none_of(waiting_.begin(), waiting_.end(), [token](ItemToken queued) { return Same(queued, token); }))
        waiting_.push_back(token);
    return true;
}

void RecordCollector::PMsgHandler(platform::ThreadMessage &message, bool &handled)
{
    if (!Enqueue(message))
        return;
    handled = true;
    Retry();
}

void RecordCollector::SetLoggedRecordsHandler(LoggedRecords handler)
{
    logged_ = std::move(handler);
}

std::size_t RecordCollector::TakeBatch(std::vector<ItemToken> &tokens, std::vector<TPError> &records)
{
    TOBuffer &buffer = TCGestMsg::Impl::Of(receiver_).Buffer_;
    tokens.clear();
    records.clear();
    while (!waiting_.empty() && tokens.size() < kBatchRecords) {
        const ItemToken token = waiting_.front();
        waiting_.pop_front();
        // Taking the item first: an emitter takes a sent item back only
        // while it is still just sent, and only its own reservation.
        if (!buffer.ChangeItemState(token, kItemSent, kItemCollecting))
            continue;   // taken back by its emitter, or sent again since
        TPError record{};
        ReadTaken(buffer, token.id, record);
        tokens.push_back(token);
        records.push_back(record);
    }
    return tokens.size();
}

void RecordCollector::Retry()
{
    TOBuffer &buffer = TCGestMsg::Impl::Of(receiver_).Buffer_;
    // Kept from one call to the next: a batch needs no new memory.
    std::vector<ItemToken> &tokens = batchTokens_;
    std::vector<TPError> &records = batchRecords_;
    while (TakeBatch(tokens, records) > 0) {
        const std::size_t whole = Log(records);
        if (whole > 0 && logged_)
            logged_(std::span<const TPError>(records).first(whole));
        for (std::size_t i = 0; i < whole; ++i) {
            buffer.ChangeItemState(tokens[i], kItemCollecting, kItemFree);
            const auto left = std::find_if(leftBehind_.begin(), leftBehind_.end(),
                                           [&](ItemToken t) { return Same(t, tokens[i]); });
            const bool fromDeadReceiver = left != leftBehind_.end();
            if (fromDeadReceiver)
                leftBehind_.erase(left);
            Print(records[i], tokens[i].id, fromDeadReceiver ? kLeftNote : "");
        }
        if (whole == tokens.size())
            continue;
        // The rest wait, in their order, ahead of the ones sent after them.
        for (std::size_t i = tokens.size(); i-- > whole;) {
            buffer.ChangeItemState(tokens[i], kItemCollecting, kItemSent);
            waiting_.push_front(tokens[i]);
        }
        return;
    }
}

std::size_t RecordCollector::CollectAbandoned(TOBuffer &block)
{
    if (block.BuffSize() < kStatusRecordSize)
        return 0;
    const std::uint16_t items = block.StateItemCount();
    std::vector<ItemToken> queued;
    // First the items the dead collector had taken: those among the last
    // records of its log were written before it died, and are freed.
    std::vector<ItemToken> taken;
    for (std::uint16_t id = 0; id < items; ++id)
        if (const ItemWord word = block.ItemWordOf(id); word.state == kItemCollecting)
            taken.push_back({id, word.generation});
    std::vector<StatusRecordBytes> written = LastRecordsOf(logPath_, taken.size());
    for (const ItemToken token : taken) {
        TPError record{};
        if (!ReadTaken(block, token.id, record))
            continue;
        const auto match = std::find(written.begin(), written.end(), EncodeStatusRecord(record));
        if (match != written.end()) {
            written.erase(match);
            block.ChangeItemState(token, kItemCollecting, kItemFree);
        } else if (block.ChangeItemState(token, kItemCollecting, kItemSent)) {
            queued.push_back(token);
        }
    }
    const std::size_t putBack = queued.size();
    for (std::uint16_t id = 0; id < items; ++id) {
        const ItemWord word = block.ItemWordOf(id);
        const ItemToken token{id, word.generation};
        const auto first = queued.begin();
        if (word.state == kItemSent && std::none_of(first, first + static_cast<std::ptrdiff_t>(putBack),
                                                    [token](ItemToken t) { return Same(t, token); }))
            queued.push_back(token);
        else if (word.state == kItemCollected)   // logged by an earlier collector
            block.ChangeItemState(ItemToken{id, word.generation}, kItemCollected, kItemFree);
    }
    waiting_.insert(waiting_.begin(), queued.begin(), queued.end());
    leftBehind_.insert(leftBehind_.end(), queued.begin(), queued.end());
    Retry();
    return queued.size();
}

} // namespace convtaux
