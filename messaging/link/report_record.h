#pragma once
// Reports one status record the way convtaux-report and convtaux_report()
// do: the library started as the converter starts it, the error link given
// `waitMs` milliseconds to link to a receiver, then the record reported
// with Err2File 0 through FSetError: to the receiver when the link formed,
// otherwise to the log file.  A record handed to the receiver that it has
// not collected within `waitMs` more is taken back and written to the log
// file: a record is in exactly one of the two.
//
//   ReportOutcome outcome = ReportRecord({8, 2, "sauvegarde ratée", 500, "convtaux-report"});
//   outcome.destination   -> MessageServer, LogFile or Nowhere
//   outcome.logName       -> the log file's name (UTF-8)
//   outcome.why           -> why not the message server (empty when not recorded)
//   outcome.libraryMessages -> what the library would have shown in boxes

#include <convtaux/reporting.h>

#include <cstdint>
#include <string>
#include <vector>

namespace convtaux {

struct ReportRequest {
    std::uint8_t code = 0;
    std::uint16_t subCode = 0;
    std::string text;         // UTF-8
    int waitMs = 0;
    std::string moduleName;   // the record's ModuleName
};

struct ReportOutcome {
    enum class Destination { MessageServer, LogFile, Nowhere };
    Destination destination = Destination::Nowhere;
    std::string logName;   // UTF-8
    std::string why;       // English, UTF-8: for LogFile, why not the message server
    // The library's own messages, as it would have shown them (French):
    // for Nowhere the one that says why the log file failed, for LogFile
    // those of the start-up and the report.
    std::vector<std::string> libraryMessages;
};

// Runs on the thread of the program's QCoreApplication, which must exist.
ReportOutcome ReportRecord(const ReportRequest &request);

// ReportRecord for the one-call entry points (convtaux::Report and
// convtaux_report()): makes the application object when the program has
// none, refuses other threads than its own (EPERM), and turns every failure
// into the result's error; throws nothing.
ReportResult ReportInOneCall(const ReportRequest &request) noexcept;

} // namespace convtaux
