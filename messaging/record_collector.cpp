#include "messaging/record_collector.h"

#include "diagnostics/log_file.h"
#include "diagnostics/status_record_codec.h"
#include "platform/codepage_1252.h"

#include <cstring>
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

} // namespace

RecordCollector::RecordCollector(TCGestMsg &receiver, std::string logPath, std::FILE *out)
    : receiver_(receiver), logPath_(std::move(logPath)), out_(out)
{
}

std::string RecordCollector::DescribeRecord(const TPError &record)
{
    return Readable(record.ExeName) + " " + Readable(record.ModuleName) + " "
           + Readable(record.ObjectName) + " code " + std::to_string(record.Code) + " sub-code "
           + std::to_string(record.SubCode) + " path \"" + Readable(record.CallPath) + "\" text \""
           + Readable(record.ErrText) + "\"";
}

void RecordCollector::PMsgHandler(platform::ThreadMessage &message, bool &handled)
{
    if (message.message != kItemMessage || message.lParam != receiver_._Kind
        || message.wParam > 0xFFFFu)
        return;
    const auto id = static_cast<std::uint16_t>(message.wParam);
    TItemDesc desc{};
    std::uint8_t *data = nullptr;
    if (!receiver_._Buffer.ReadItem(id, desc, data) || data == nullptr || desc.Used == 0
        || desc.Sent == 0 || receiver_._RecSize < kStatusRecordSize)
        return;
    handled = true;
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    StatusRecordBytes bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    const TPError record = DecodeStatusRecord(bytes);
    const bool logged = AppendStatusRecordTo(logPath_, record);
    ++collected_;
    if (out_) {
        std::fprintf(out_, "record %zu item %u%s: %s\n", collected_, static_cast<unsigned>(id),
                     logged ? "" : " (not logged)", DescribeRecord(record).c_str());
        std::fflush(out_);
    }
    receiver_._Buffer.FKillItem(id);
}

} // namespace convtaux
