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
//   outcome.why           -> why not the message server / why not recorded

#include <cstdint>
#include <string>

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
    std::string why;       // UTF-8, empty for MessageServer
};

// Runs on the thread of the program's QCoreApplication, which must exist.
ReportOutcome ReportRecord(const ReportRequest &request);

} // namespace convtaux
