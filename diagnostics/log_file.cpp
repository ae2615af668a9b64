#include "diagnostics/log_file.h"

#include "diagnostics/status_record_codec.h"
#include "platform/codepage_1252.h"
#include "platform/message_box.h"
#include "platform/record_file.h"

#include <chrono>

namespace convtaux {
namespace {

constexpr std::size_t kExtensionLength = 3;

// A symbolic link in the current folder (possibly a shared one) must not send
// the record into another file; an explicitly named log may be a link.
constexpr platform::RecordAppendOptions kCurrentFolderLog{.followSymlink = false,
                                                         .lockPatience = std::chrono::seconds(1)};
constexpr platform::RecordAppendOptions kNamedLog{.followSymlink = true,
                                                 .lockPatience = std::chrono::seconds(1)};

platform::RecordAppendResult AppendRecord(const std::string &path, const TPError &rec,
                                          const platform::RecordAppendOptions &options)
{
    const StatusRecordBytes bytes = EncodeStatusRecord(rec);
    return platform::AppendFixedSizeRecord(path, bytes, options);
}

} // namespace

bool FForceExt(std::string &name, std::uint16_t maxLen, std::string_view ext)
{
    const std::string_view e = ext.substr(0, std::min(ext.size(), kExtensionLength));
    const std::size_t length = name.size();
    const bool hasExtension = length >= 4 && name[length - 4] == '.';
    const std::size_t start = hasExtension ? length - 2 : length + 2; // 1-based
    const std::size_t newLength = start + e.size() - 1;
    if (newLength + 1 > maxLen)
        return false;
    std::string result = hasExtension ? name.substr(0, start - 1) : name + '.';
    result += e;
    name = std::move(result);
    return true;
}

std::string LogFileName(const TPError &rec)
{
    if (rec.ExeName.length == 0)
        return "Unknow.LOG";
    std::string name(rec.ExeName.View());
    FForceExt(name, 256, "LOG");
    return name;
}

bool FWriteErrFile(const TPError &rec) noexcept
{
    using platform::RecordAppendResult;
    RecordAppendResult result = RecordAppendResult::CannotOpen;
    try {
        result = AppendRecord(platform::Cp1252ToUtf8(LogFileName(rec)), rec, kCurrentFolderLog);
    } catch (...) {
        result = RecordAppendResult::CannotOpen;
    }
    if (result == RecordAppendResult::Written)
        return true;
    try {
        platform::ShowMessage(std::string(result == RecordAppendResult::CannotOpen ? kLogCreateFailedText
                                                                                   : kLogWriteFailedText));
    } catch (...) {
    }
    return false;
}

bool AppendStatusRecordTo(const std::string &path, const TPError &rec) noexcept
{
    try {
        return AppendRecord(path, rec, kNamedLog) == platform::RecordAppendResult::Written;
    } catch (...) {
        return false;
    }
}

} // namespace convtaux
