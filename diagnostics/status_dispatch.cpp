#include <convtaux/status_dispatch.h>

#include <convtaux/error_report_link.h>
#include "diagnostics/log_file.h"
#include <convtaux/status_routines.h>

#include <cstring>

namespace convtaux {
namespace {

// Hands the record to the error link; false when it must go to the log file.
bool SendThroughLink(const TPError &rec)
{
    ErrorReportLink *link = CurrentErrorReportLink();
    if (link == nullptr || !link->IsLinked())
        return false;
    void *slot = link->GetBuffer();
    if (slot == nullptr)
        return false;
    std::memcpy(slot, &rec, sizeof rec);
    return link->Send();
}

void Report(const TPError &rec)
{
    if (rec.Err2File == CErr2File) {
        FWriteErrFile(rec);
        return;
    }
    bool sent = false;
    try {
        sent = SendThroughLink(rec);
    } catch (...) {
        sent = false;
    }
    if (!sent)
        FWriteErrFile(rec);
}

} // namespace

TPError *FSetError(std::uint8_t level, TPError &rec, std::uint8_t code, std::string_view text,
                   std::uint16_t subCode) noexcept
{
    rec.Code = code;
    rec.SubCode = subCode;
    rec.ErrText.Assign(text);

    const bool reported = rec.Enabled != 0 && (code != 0 || (rec.TraceAll & 1) != 0);
    if (reported) {
        try {
            Report(rec);
        } catch (...) {
            // The record keeps its outcome; the writer has told the user.
        }
    }
    PPopProc(rec, level);
    return &rec;
}

} // namespace convtaux
