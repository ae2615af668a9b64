#include "messaging/link/record_collector.h"

#include "diagnostics/log_file.h"
#include "diagnostics/log_reader.h"
#include "diagnostics/status_record_codec.h"
#include "platform/posix/codepage_1252.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace convtaux {
namespace {

std::string Readable(const ShortString100 &text)
{
    std::string utf8 = platform::Cp1252ToUtf8(ShortStringText(text));
    for (char &c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return utf8;
}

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
    return Readable(record.ExeName) + " " + Readable(record.ModuleName) + " "
           + Readable(record.ObjectName) + " code " + std::to_string(record.Code) + " sub-code "
           + std::to_string(record.SubCode) + " path \"" + Readable(record.CallPath) + "\" text \""
           + Readable(record.ErrText) + "\"";
}

bool RecordCollector::ReadTaken(TOBuffer &buffer, std::uint16_t id, TPError &record) const
{
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    if (!buffer.ReadItem(id, desc, data) || data == nullptr || buffer.BuffSize < kStatusRecordSize)
        return false;
    StatusRecordBytes bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    record = DecodeStatusRecord(bytes);
    return true;
}

void RecordCollector::Print(const TPError &record, std::uint16_t id, const char *note)
{
    ++collected_;
    if (out_)
        out_("record " + std::to_string(collected_) + " item " + std::to_string(id) + note + ": "
             + DescribeRecord(record));
}

bool RecordCollector::Log(const TPError &record)
{
    const auto appended = AppendStatusRecordWithReason(logPath_, record);
    if (appended) {
        if (logFailing_ && warn_)
            warn_("MSG_SERV.EXE: the log " + logPath_ + " takes records again");
        logFailing_ = false;
        if (afterLogged_)
            afterLogged_(std::span<const TPError>(&record, 1));
        return true;
    }
    if (!logFailing_ && warn_)
        warn_("MSG_SERV.EXE: cannot write the log " + logPath_ + " (" + appended.error().Describe()
              + "); the records wait in the block and are tried again");
    logFailing_ = true;
    return false;
}

void RecordCollector::PMsgHandler(platform::ThreadMessage &message, bool &handled)
{
    if (message.message != kItemMessage || message.lParam != receiver_.Kind_
        || message.wParam > 0xFFFFu || receiver_.RecSize_ < kStatusRecordSize)
        return;
    const auto id = static_cast<std::uint16_t>(message.wParam);
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    if (!receiver_.Buffer_.ReadItem(id, desc, data) || data == nullptr
        || receiver_.Buffer_.ItemStateOf(id) != kItemSent)
        return;
    handled = true;
    if (std::find(waiting_.begin(), waiting_.end(), id) == waiting_.end())
        waiting_.push_back(id);
    Retry();
}

void RecordCollector::Retry()
{
    ParkLeftOver();
    TOBuffer &buffer = receiver_.Buffer_;
    while (!waiting_.empty()) {
        const std::uint16_t id = waiting_.front();
        // Taking the item first: an emitter takes a sent item back only
        // while it is still just sent.
        if (!buffer.ChangeItemState(id, kItemSent, kItemCollecting)) {
            waiting_.pop_front();   // taken back by its emitter
            continue;
        }
        TPError record{};
        ReadTaken(buffer, id, record);
        if (!Log(record)) {
            buffer.ChangeItemState(id, kItemCollecting, kItemSent);
            return;
        }
        buffer.ChangeItemState(id, kItemCollecting, kItemFree);
        waiting_.pop_front();
        Print(record, id, "");
    }
}

void RecordCollector::ParkLeftOver()
{
    TOBuffer &buffer = receiver_.Buffer_;
    while (!leftOver_.empty() && buffer.PtGlobalMem_ != nullptr) {
        std::uint8_t *data = nullptr;
        const std::uint16_t id = buffer.FGetItem(data);
        if (data == nullptr)
            return;
        const StatusRecordBytes bytes = EncodeStatusRecord(leftOver_.front());
        std::memcpy(data, bytes.data(), bytes.size());
        buffer.ChangeItemState(id, kItemReserved, kItemSent);
        waiting_.push_back(id);
        leftOver_.erase(leftOver_.begin());
    }
}

std::size_t RecordCollector::CollectAbandoned(TOBuffer &abandoned)
{
    if (abandoned.BuffSize < kStatusRecordSize)
        return 0;
    const std::uint16_t items = abandoned.StateItemCount();
    std::size_t count = 0;
    auto collect = [&](std::uint16_t id, bool write) {
        TPError record{};
        if (write && ReadTaken(abandoned, id, record)) {
            // After one failure the rest keep their order behind it.
            if (leftOver_.empty() && Log(record)) {
                Print(record, id, kLeftNote);
                ++count;
            } else {
                leftOver_.push_back(record);
            }
        }
        abandoned.ChangeItemState(id, kItemCollecting, kItemCollected);
    };
    // First the item the dead collector had taken, against the log as it
    // left it: written unless it died before writing.
    const std::optional<StatusRecordBytes> last = LastRecordOf(logPath_);
    for (std::uint16_t id = 0; id < items; ++id) {
        TPError record{};
        if (abandoned.ItemStateOf(id) == kItemCollecting)
            collect(id, ReadTaken(abandoned, id, record) && last != EncodeStatusRecord(record));
    }
    for (std::uint16_t id = 0; id < items; ++id)
        if (abandoned.ChangeItemState(id, kItemSent, kItemCollecting))
            collect(id, true);
    return count;
}

} // namespace convtaux
