#pragma once
// The log file's public part, and the rules of the file (names, appends, the
// incomplete tail, what is refused), are <convtaux/log_file.h>.  Here is
// what the writer and the message server's collector use beyond it: the
// appends go through platform::AppendFixedSizeRecord
// (platform/posix/record_file.h), to the files of a LogFiles.  The program's
// are in its current folder; a LogFolder keeps them in a folder of its own,
// and a test may stand in a fake that records or refuses the appends.
//
//   LogFolder folder("/tmp/run-7");
//   ScopedLogFiles use(folder);
//   FWriteErrFile(rec);           // /tmp/run-7/convtaux.LOG grows by 720 bytes

#include <convtaux/log_file.h>

#include <convtaux/status_record.h>
#include "platform/posix/record_file.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace convtaux {

// The files log records are appended to, by name.
class LogFiles {
public:
    virtual ~LogFiles() = default;
    // Appends `record` to the log file `name` (UTF-8) the way
    // platform::AppendFixedSizeRecord does with `options`.
    virtual platform::RecordAppendResult Append(const std::string &name,
                                                std::span<const unsigned char> record,
                                                const platform::RecordAppendOptions &options) = 0;
};

// Log files in a folder: a name is taken relative to it (as a path relative
// to the current folder would be); an absolute name stays as it is.
class LogFolder : public LogFiles {
public:
    // An empty folder is the current folder.
    explicit LogFolder(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
    platform::RecordAppendResult Append(const std::string &name, std::span<const unsigned char> record,
                                        const platform::RecordAppendOptions &options) override;

private:
    std::filesystem::path folder_;
};

// The log files FWriteErrFile writes to: a LogFolder of the current folder
// unless a ScopedLogFiles stands in another.
LogFiles &ProgramLogFiles();

// Makes `files` the program's log files for the lifetime of the object (for
// tests; forked children keep it).  Not for use while other threads report.
class ScopedLogFiles {
public:
    explicit ScopedLogFiles(LogFiles &files);
    ~ScopedLogFiles();
    ScopedLogFiles(const ScopedLogFiles &) = delete;
    ScopedLogFiles &operator=(const ScopedLogFiles &) = delete;

private:
    LogFiles *previous_;
};

// AppendStatusRecordTo (<convtaux/log_file.h>) that also says why a record
// was not written: success when written, else the reason.  For the message
// server's record collector; not exported.
platform::SysResult<void> AppendStatusRecordWithReason(const std::string &path, const TPError &rec) noexcept;

// The same for several records, appended in their order with one open and
// one write (platform::AppendFixedSizeRecords); `whole` receives how many of
// them are whole in the log, the first ones, also on failure.  For the
// message server's record collector; not exported.
platform::SysResult<void> AppendStatusRecordsWithReason(const std::string &path, std::span<const TPError> records,
                                                        std::size_t &whole) noexcept;

// Whether records could be appended to the log file at `path` now: it is
// opened as AppendStatusRecordTo would (created when missing) and closed.
platform::SysResult<void> CheckStatusLogWritable(const std::string &path) noexcept;

} // namespace convtaux
