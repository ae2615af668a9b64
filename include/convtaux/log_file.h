#pragma once
// The log file: headerless 720-byte status records, one after the other
// (docs/formats/log-file.md).  Named after the record's ExeName with the extension forced to "LOG"
// ("convtaux" -> "convtaux.LOG", "NAME.EXE" -> "NAME.LOG"), or "Unknow.LOG"
// when ExeName is empty, in the process's current folder.  Each record is
// appended with its own open, write, close.
//
//   TPError rec = ...;            // ExeName "convtaux"
//   FWriteErrFile(rec);           // ./convtaux.LOG grows by 720 bytes
//
// A new record goes right after the last whole record, over an incomplete
// tail: a 1000-byte file gets the record at bytes 720..1439.  The tail is
// written over only under a write lock (waited for at most one second);
// without it the tail is filled up to the boundary instead, so no whole
// record is ever written over (docs/formats/log-file.md).  Appends go to the
// end of the file (O_APPEND), so writers at the same time neither lose nor
// tear records.  Only a regular file is written: a symbolic link, FIFO,
// socket or device in place of the log file is refused and the record is not
// written (FWriteErrFile shows kLogCreateFailedText).

// <convtaux/log_reader.h> reads the records back.

#include <convtaux/export.h>
#include <convtaux/status_record.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux {

// Forces the extension of the short-string `name` to the first three bytes of
// `ext`.  An extension is recognised only as a dot followed by exactly three
// characters at the end, and is then replaced; otherwise "." + ext is
// appended.  `maxLen` is the capacity of the name's buffer including its
// length byte (256 for a full short string): when the result would be longer
// than maxLen - 1 the name is left as it was and the result is false.
//   "NAME.EXE" -> "NAME.LOG"   "PROG" -> "PROG.LOG"   "DATA.HTML" -> "DATA.HTML.LOG"
CONVTAUX_DIAGNOSTICS_EXPORT bool FForceExt(std::string &name, std::uint16_t maxLen, std::string_view ext);

// The log file's name for `rec`, in Windows-1252 like the record's texts.
CONVTAUX_DIAGNOSTICS_EXPORT std::string LogFileName(const TPError &rec);

// The messages FWriteErrFile shows when a record could not be written.
inline constexpr std::string_view kLogCreateFailedText = " Création du fichier d'erreur IMPOSSIBLE !";
inline constexpr std::string_view kLogWriteFailedText = " Ecriture dans le fichier d'erreur IMPOSSIBLE !";

// Appends the 720 bytes of `rec` to its log file among the program's log files (its current folder).  On failure shows
// kLogCreateFailedText (cannot create, open or position) or
// kLogWriteFailedText (cannot write) through ShowMessage (<convtaux/message_handler.h>) and
// returns false.
CONVTAUX_DIAGNOSTICS_EXPORT bool FWriteErrFile(const TPError &rec) noexcept;

// Appends the 720 bytes of `rec` to the log file at `path` (UTF-8), the same
// way as FWriteErrFile (no symbolic link, a regular file only), but silently:
// for programs that keep a log of records received from others.  True when
// written.
CONVTAUX_DIAGNOSTICS_EXPORT bool AppendStatusRecordTo(const std::string &path, const TPError &rec) noexcept;

} // namespace convtaux
