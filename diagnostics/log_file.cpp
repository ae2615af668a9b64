/*
 * Appends status records as fixed-size 720-byte blocks to log files named after the reporting
 * program. FWriteErrFile resolves the target through ProgramLogFiles, which is the default folder
 * unless a ScopedLogFiles has installed another LogFiles. It reuses a per-thread cached log name
 * and shows a message when writing fails. The AppendStatusRecord* and CheckStatusLogWritable
 * helpers write to or probe an explicit path and report the failure's reason instead of showing
 * it. Every public entry is noexcept, turning exceptions into a failure result.
 */
#include "diagnostics/log_file.h"

#include "platform/text/codepage_1252.h"
#include <convtaux/message_handler.h>
#include "platform/posix/record_file.h"

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>

namespace convtaux {
namespace {

// At most three characters of any requested extension are used.
constexpr std::size_t kExtensionLength = 3;

// A symbolic link in the log's place (possibly in a shared folder) must not
// send the record into another file, whoever named the log.
constexpr platform::RecordAppendOptions kLogAppend{.followSymlink = false,
                                                  .lockPatience = std::chrono::seconds(1)};

// The record's 720 bytes as they lie in memory: status_record.h checks at
// compile time that the struct's layout is the record's.
std::span<const unsigned char, kStatusRecordSize> RecordBytes(const TPError &rec)
{
    return std::span<const unsigned char, kStatusRecordSize>(reinterpret_cast<const unsigned char *>(&rec),
                                                             kStatusRecordSize);
}

// The log file's name (UTF-8) for `rec`, worked out again only when the
// ExeName differs from the last one this thread reported under: a program
// reports under one name.
struct LastLogName {
    std::string exeName;
    std::string logName;
    bool known = false;
};

const std::string &LogFileNameOf(const TPError &rec)
{
    thread_local LastLogName last;
    const std::string_view exeName = rec.ExeName.View();
    if (!last.known || exeName != last.exeName) {
        // Cleared before converting so that, if the conversion throws, the next call works the
        // name out again instead of trusting a half-updated cache.
        last.known = false;
        last.logName = platform::Cp1252ToUtf8(LogFileName(rec));
        last.exeName.assign(exeName);
        last.known = true;
    }
    return last.logName;
}

// Never destroyed: records may still be reported while the program ends.
LogFolder &CurrentFolder()
{
    // The pointer is never deleted, so the folder outlives every static destructor that might
    // still report.
    static LogFolder *const folder = new LogFolder;
    return *folder;
}

// Null means the default folder from CurrentFolder.
std::atomic<LogFiles *> g_programLogFiles{nullptr};

} // namespace

platform::RecordAppendResult LogFolder::Append(const std::string &name, std::span<const unsigned char> record,
                                               const platform::RecordAppendOptions &options)
{
    // Without a folder the name is passed on as it stands.
    if (folder_.empty())
        return platform::AppendFixedSizeRecord(name, record, options);
    return platform::AppendFixedSizeRecord((folder_ / name).string(), record, options);
}

LogFiles &ProgramLogFiles()
{
    LogFiles *files = g_programLogFiles.load(std::memory_order_acquire);
    return files ? *files : CurrentFolder();
}

// The previous set is saved and put back by the destructor, so these objects must be destroyed in
// the reverse order of their creation.
ScopedLogFiles::ScopedLogFiles(LogFiles &files)
    : previous_(g_programLogFiles.exchange(&files, std::memory_order_acq_rel))
{
}

ScopedLogFiles::~ScopedLogFiles()
{
    g_programLogFiles.store(previous_, std::memory_order_release);
}

// Replaces a three-character extension or adds one, and fails without touching `name` when the
// result plus one would exceed maxLen. "PROG.EXE" has its dot 4 from the end: start 6 keeps
// "PROG." and gives "PROG.LOG". "convtaux" gives start 10 and "convtaux.LOG", 12 characters. Only
// a dot exactly four from the end counts, so "a.c" becomes "a.c.LOG".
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
    // A record with no program name still gets a log file.
    if (rec.ExeName.length == 0)
        return "Unknow.LOG";
    std::string name(rec.ExeName.View());
    // When the name would not fit in 256, it stays as it is, without the LOG extension.
    FForceExt(name, 256, "LOG");
    return name;
}

bool FWriteErrFile(const TPError &rec) noexcept
{
    using platform::RecordAppendResult;
    // Any exception while naming or appending is reported like a file that could not be opened.
    RecordAppendResult result = RecordAppendResult::CannotOpen;
    try {
        result = ProgramLogFiles().Append(LogFileNameOf(rec), RecordBytes(rec), kLogAppend);
    } catch (...) {
        result = RecordAppendResult::CannotOpen;
    }
    if (result == RecordAppendResult::Written)
        return true;
    try {
        // The message tells an open failure from a write failure. Its own exceptions are swallowed
        // so the function stays noexcept.
        platform::ShowMessage(std::string(result == RecordAppendResult::CannotOpen ? kLogCreateFailedText
                                                                                   : kLogWriteFailedText));
    } catch (...) {
    }
    return false;
}

bool AppendStatusRecordTo(const std::string &path, const TPError &rec) noexcept
{
    return static_cast<bool>(AppendStatusRecordWithReason(path, rec));
}

platform::SysResult<void> AppendStatusRecordWithReason(const std::string &path, const TPError &rec) noexcept
{
    try {
        platform::SystemError why;
        if (platform::AppendFixedSizeRecord(path, RecordBytes(rec), kLogAppend, &why) == platform::RecordAppendResult::Written)
            return {};
        return why;
    } catch (...) {
        // Exceptions here can only come from allocation, hence ENOMEM.
        return platform::SystemError{"write", ENOMEM, path};
    }
}

platform::SysResult<void> AppendStatusRecordsWithReason(const std::string &path, std::span<const TPError> records,
                                                        std::size_t &whole) noexcept
{
    // Reset first, so `whole` is 0 both for an empty span and for a failure before anything is
    // written.
    whole = 0;
    if (records.empty())
        return {};
    try {
        // The records lie one after the other, each as its 720 bytes.
        const std::span<const std::byte> raw = std::as_bytes(records);
        const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
        platform::SystemError why;
        if (platform::AppendFixedSizeRecords(path, bytes, kStatusRecordSize, kLogAppend, whole, &why)
            == platform::RecordAppendResult::Written)
            return {};
        return why;
    } catch (...) {
        return platform::SystemError{"write", ENOMEM, path};
    }
}

platform::SysResult<void> CheckStatusLogWritable(const std::string &path) noexcept
{
    try {
        return platform::CheckRecordFileWritable(path, kLogAppend);
    } catch (...) {
        // Like the appends, any exception becomes ENOMEM for the given path.
        return platform::SystemError{"open", ENOMEM, path};
    }
}

} // namespace convtaux
