// convtaux::Report (<convtaux/reporting.h>): one record in one call.
#include <convtaux/reporting.h>

#include "messaging/link/application_instance.h"
#include "messaging/link/report_record.h"

#include <cerrno>
#include <limits>
#include <new>
#include <string>

namespace convtaux {

ReportResult Report(std::uint8_t code, std::uint16_t subCode, std::string_view text,
                    std::chrono::milliseconds wait) noexcept
{
    ReportResult result;
    if (wait.count() < 0 || wait.count() > std::numeric_limits<int>::max()) {
        result.error = EINVAL;
        return result;
    }
    try {
        if (!EnsureApplicationInstance()) {
            result.error = EPERM;
            return result;
        }
        ReportOutcome outcome =
            ReportRecord({code, subCode, std::string(text), static_cast<int>(wait.count()), "convtaux::Report"});
        result.logName = std::move(outcome.logName);
        switch (outcome.destination) {
        case ReportOutcome::Destination::MessageServer:
            result.destination = ReportDestination::MessageServer;
            break;
        case ReportOutcome::Destination::LogFile:
            result.destination = ReportDestination::LogFile;
            break;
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

} // namespace convtaux
