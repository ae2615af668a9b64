#pragma once
// The public part of the log file is <convtaux/log_file.h>; here, where
// the writer reaches its files.
//
// The log file: headerless 720-byte status records, one after the other
// (docs/formats/log-file.md).  Named after the record's ExeName with the
// extension forced to "LOG" ("convtaux" -> "convtaux.LOG", "NAME.EXE" ->
// "NAME.LOG"), or "Unknow.LOG" when ExeName is empty, in the process's
// current folder.  Each record is appended with its own open, write, close.
//
//   TPError rec = ...;            // ExeName "convtaux"
//   FWriteErrFile(rec);           // ./convtaux.LOG grows by 720 bytes
//
// A new record goes right after the last whole record, over an incomplete
// tail: a 1000-byte file gets the record at bytes 720..1439.  The tail is
// written over only under a write lock (waited for at most one second);
// without it the tail is filled up to the boundary instead, so no whole
// record is ever written over (platform/posix/record_file.h,
// docs/formats/log-file.md).  Appends go to the end of the file (O_APPEND),
// so writers at the same time neither lose nor tear records.
// Only a regular file is written: a symbolic link, FIFO, socket or device in
// place of the log file is refused and the record is not written
// (" Création du fichier d'erreur IMPOSSIBLE !").
//
// The writer reaches its files through LogFiles: the program's are in its
// current folder; a LogFolder keeps them in a folder of its own, and a test
// may stand in a fake that records or refuses the appends.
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
