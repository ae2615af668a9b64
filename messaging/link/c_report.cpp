// convtaux_report(): the C entry point (<convtaux/report.h>).
#include <convtaux/report.h>

#include "messaging/link/application_instance.h"
#include "messaging/link/report_record.h"

#include <cerrno>
#include <limits>
#include <new>

extern "C" int convtaux_report(int code, int sub_code, const char *text, int wait_ms)
{
    if (code < 0 || code > std::numeric_limits<std::uint8_t>::max() || sub_code < 0
        || sub_code > std::numeric_limits<std::uint16_t>::max() || wait_ms < 0)
        return -EINVAL;
    try {
        if (!convtaux::EnsureApplicationInstance())
            return -EPERM;
        const convtaux::ReportOutcome outcome = convtaux::ReportRecord(
            {static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(sub_code), text ? text : "", wait_ms,
             "convtaux_report"});
        return outcome.destination == convtaux::ReportOutcome::Destination::Nowhere ? -EIO : 0;
    } catch (const std::bad_alloc &) {
        return -ENOMEM;
    } catch (...) {
        return -EIO;
    }
}
