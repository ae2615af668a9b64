// convtaux::Report (<convtaux/reporting.h>) and what it shares with
// convtaux_report(): one record in one call.
#include <convtaux/reporting.h>

#include "messaging/link/application_instance.h"
#include "messaging/link/report_record.h"

#include <cerrno>
#include <limits>
#include <new>
#include <string>

namespace convtaux {

// Never throws: each failure becomes an errno value in result.error, and a caught exception resets
// the whole result first, so no half-set destination or log name is returned.
ReportResult ReportInOneCall(const ReportRequest &request) noexcept
{
    ReportResult result;
    if (request.waitMs < 0) {
        result.error = EINVAL;
        return result;
    }
    try {
        // No application instance means no record is attempted: EPERM.
        if (!EnsureApplicationInstance()) {
            result.error = EPERM;
            return result;
        }
        ReportOutcome outcome = ReportRecord(request);
        result.logName = std::move(outcome.logName);
        switch (outcome.destination) {
        case ReportOutcome::Destination::MessageServer:
            result.destination = ReportDestination::MessageServer;
            break;
        case ReportOutcome::Destination::LogFile:
            result.destination = ReportDestination::LogFile;
            break;
        // The record reached neither the server nor a log file; logName still carries whatever
        // ReportRecord returned.
        case ReportOutcome::Destination::Nowhere:
            result.error = EIO;
            break;
        }
    } catch (const std::bad_alloc &) {
        result = ReportResult{};
        result.error = ENOMEM;
    } catch (...) {
        result = ReportResult{};
        result.error = EIO;
    }
    return result;
}

ReportResult Report(std::uint8_t code, std::uint16_t subCode, std::string_view text,
                    std::chrono::milliseconds wait) noexcept
{
    // The wait must fit the request's int field: 3,000,000,000 ms exceeds INT_MAX (2,147,483,647)
    // and is refused with EINVAL instead of being truncated.
    if (wait.count() < 0 || wait.count() > std::numeric_limits<int>::max()) {
        ReportResult refused;
        refused.error = EINVAL;
        return refused;
    }
    try {
        // ReportInOneCall is noexcept, so only building the request, chiefly copying text, can
        // throw here.
        return ReportInOneCall({code, subCode, std::string(text), static_cast<int>(wait.count()), "convtaux::Report"});
    } catch (const std::bad_alloc &) {   // the request's copy of `text`
        ReportResult failed;
        failed.error = ENOMEM;
        return failed;
    }
}

} // namespace convtaux
