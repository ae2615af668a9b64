// convtaux_report(): the C entry point (<convtaux/report.h>).
#include <convtaux/report.h>

#include "messaging/link/report_record.h"

#include <cerrno>
#include <limits>
#include <new>

// Out-of-range arguments are refused before any work: code must fit 0 to 255, sub_code 0 to 65535,
// and wait_ms may not be negative; each case returns -EINVAL.
extern "C" int convtaux_report(int code, int sub_code, const char *text, int wait_ms)
{
    if (code < 0 || code > std::numeric_limits<std::uint8_t>::max() || sub_code < 0
        || sub_code > std::numeric_limits<std::uint16_t>::max() || wait_ms < 0)
        return -EINVAL;
    try {
        const convtaux::ReportResult result = convtaux::ReportInOneCall(
            {static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(sub_code), text ? text : "", wait_ms,
             "convtaux_report"});
        // Zero on success; otherwise the error the result carries, negated in the same errno style
        // as the -EINVAL and -ENOMEM returns.
        return result ? 0 : -result.error;
    } catch (const std::bad_alloc &) {   // the request's copy of `text`
        return -ENOMEM;
    }
}
