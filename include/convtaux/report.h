/* convtaux/report.h: report one failure from C or any language with a C
 * calling convention (Python's ctypes, for one), and read the log back.
 *
 *   if (convtaux_report(8, 2, "sauvegarde ratée", 500) != 0)
 *       ... the record was not recorded (a negative errno value says why)
 *
 * A record goes to the collecting message server when one links within
 * wait_ms milliseconds, otherwise to the log file of the program, named after
 * its executable ("monprog" -> "monprog.LOG") in the current folder.
 *
 * It runs on one thread per process: the thread of the program's Qt
 * application object, or, in a program without one, the thread whose call
 * came first (that call makes the application object, once, for the rest of
 * the process).  Calls from any other thread return -EPERM at once and
 * record nothing; several threads may call at the same time.
 */
#ifndef CONVTAUX_REPORT_H
#define CONVTAUX_REPORT_H

#define CONVTAUX_C_HEADER
#include <convtaux/export.h>
#undef CONVTAUX_C_HEADER

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The size of one status record, in the log file and on the link. */
#define CONVTAUX_RECORD_SIZE 720

/* Reports one record: Code `code` (0..255), SubCode `sub_code` (0..65535),
 * ErrText `text` (UTF-8, NULL for none; the first 100 Windows-1252 bytes are
 * kept), ModuleName "convtaux_report", the program's executable name as
 * ExeName.  Waits at most wait_ms (>= 0) milliseconds for a collector.
 * Returns 0 when the record went to the collector or to the log file;
 * -EINVAL for a value out of range, -EIO when the log file could not be
 * written, -EPERM when called from another thread than the one that owns
 * the Qt application object (see above), -ENOMEM when memory ran out.
 * Nothing is thrown. */
CONVTAUX_MESSAGING_EXPORT int convtaux_report(int code, int sub_code, const char *text, int wait_ms);

/* One status record, decoded.  Texts are UTF-8 and zero-terminated (the
 * record holds at most 100 Windows-1252 characters of each). */
#define CONVTAUX_RECORD_TEXT_SIZE 301
struct convtaux_record {
    unsigned char enabled;   /* reporting switch */
    unsigned char trace_all; /* bit 0: successes reported too */
    unsigned char err2file;  /* 1: log file; other: the collector */
    unsigned char code;      /* status code */
    unsigned int sub_code;   /* which check failed (0..65535) */
    char module_info[CONVTAUX_RECORD_TEXT_SIZE];
    char exe_name[CONVTAUX_RECORD_TEXT_SIZE];
    char module_name[CONVTAUX_RECORD_TEXT_SIZE];
    char call_path[CONVTAUX_RECORD_TEXT_SIZE];
    char object_name[CONVTAUX_RECORD_TEXT_SIZE];
    char object_info[CONVTAUX_RECORD_TEXT_SIZE];
    char err_text[CONVTAUX_RECORD_TEXT_SIZE];
};

/* CONVTAUX_RECORD_SIZE, for languages that cannot read the macro. */
CONVTAUX_DIAGNOSTICS_EXPORT size_t convtaux_record_size(void);

/* Decodes the `size` bytes at `bytes`, one record of a log file, into
 * `record`.  Returns 0, or -EINVAL when size is not CONVTAUX_RECORD_SIZE or
 * a pointer is NULL. */
CONVTAUX_DIAGNOSTICS_EXPORT int convtaux_decode_record(const unsigned char *bytes, size_t size,
                                                       struct convtaux_record *record);

#ifdef __cplusplus
}
#endif

#endif
