#pragma once
// Report: one status record to the collecting message server, in one call
// from C++, with a result the caller can test.
//
//   using namespace std::chrono_literals;
//   const convtaux::ReportResult result = convtaux::Report(8, 2, "sauvegarde ratée", 500ms);
//   if (result.Collected())        ... the message server has the record in its log
//   else if (result)               ... in the log file result.logName
//   else                           ... not recorded: result.error says why
//
// The call does what StartLibraryModules(), LinkErrorReports(wait) and
// FSetError with Err2File 0 do, and the C entry point convtaux_report()
// (<convtaux/report.h>) too: the record (ModuleName "convtaux::Report", the
// program's executable name as ExeName) goes to the message server when one
// links within `wait`; a record the server has not collected within `wait`
// more is taken back and written to the program's log file, so that it is in
// exactly one of the two.  The library's messages are not shown.
//
// Threads: as convtaux_report().  A program without a Qt application
// object gets one made on the first call; a later call from another thread
// than the application object's is refused (error EPERM).

#include <convtaux/export.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux {

enum class ReportDestination {
    MessageServer,   // collected: in the message server's log
    LogFile,         // in the program's own log file, logName
    Nowhere,         // not recorded: see error
};

struct ReportResult {
    ReportDestination destination = ReportDestination::Nowhere;
    std::string logName;   // UTF-8: for LogFile the log file written, for Nowhere (EIO) the one that failed
    int error = 0;         // for Nowhere: EINVAL, EPERM, EIO or ENOMEM, as convtaux_report() returns them negated

    // Recorded somewhere: collected or in the log file.
    explicit operator bool() const noexcept { return destination != ReportDestination::Nowhere; }
    bool Collected() const noexcept { return destination == ReportDestination::MessageServer; }
};

// Reports Code `code`, SubCode `subCode`, ErrText `text` (UTF-8; the first
// 100 Windows-1252 bytes are kept), waiting at most `wait` for a message
// server and as long again for it to collect the record.  A negative wait
// is refused (EINVAL) and nothing is recorded.  Throws nothing.
CONVTAUX_MESSAGING_EXPORT ReportResult Report(std::uint8_t code, std::uint16_t subCode, std::string_view text,
                                              std::chrono::milliseconds wait) noexcept;

} // namespace convtaux
