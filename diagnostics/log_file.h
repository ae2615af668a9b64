#pragma once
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
// record is ever written over (platform/record_file.h,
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

#include "diagnostics/status_record.h"
#include "platform/record_file.h"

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

// Forces the extension of the short-string `name` to the first three bytes of
// `ext`.  An extension is recognised only as a dot followed by exactly three
// characters at the end, and is then replaced; otherwise "." + ext is
// appended.  `maxLen` is the capacity of the name's buffer including its
// length byte (256 for a full short string): when the result would be longer
// than maxLen - 1 the name is left as it was and the result is false.
//   "NAME.EXE" -> "NAME.LOG"   "PROG" -> "PROG.LOG"   "DATA.HTML" -> "DATA.HTML.LOG"
bool FForceExt(std::string &name, std::uint16_t maxLen, std::string_view ext);

// The log file's name for `rec`, in Windows-1252 like the record's texts.
std::string LogFileName(const TPError &rec);

// The messages FWriteErrFile shows when a record could not be written.
inline constexpr std::string_view kLogCreateFailedText = " Création du fichier d'erreur IMPOSSIBLE !";
inline constexpr std::string_view kLogWriteFailedText = " Ecriture dans le fichier d'erreur IMPOSSIBLE !";

// Appends the 720 bytes of `rec` to its log file among ProgramLogFiles().  On failure shows
// kLogCreateFailedText (cannot create, open or position) or
// kLogWriteFailedText (cannot write) through platform::ShowMessage and
// returns false.
bool FWriteErrFile(const TPError &rec) noexcept;

// Appends the 720 bytes of `rec` to the log file at `path` (UTF-8), the same
// way as FWriteErrFile (no symbolic link, a regular file only), but silently:
// for programs that keep a log of records received from others.  True when
// written, else why not.
platform::SysResult<bool> AppendStatusRecordTo(const std::string &path, const TPError &rec) noexcept;

// Whether records could be appended to the log file at `path` now: it is
// opened as AppendStatusRecordTo would (created when missing) and closed.
platform::SysResult<bool> CheckStatusLogWritable(const std::string &path) noexcept;

} // namespace convtaux
