#pragma once
// Stands in front of the error-report link and remembers whether a record
// went through it: the status dispatch does not say where a record went.
//
//   ObservedLink observed(*VGErrorMsg);
//   SetCurrentErrorReportLink(&observed);
//   FSetError(...);
//   observed.Delivered()   // true: the link took the record

#include "diagnostics/error_report_link.h"

namespace convtaux::report {

class ObservedLink : public ErrorReportLink {
public:
    explicit ObservedLink(ErrorReportLink &link) : link_(link) {}

    bool IsLinked() const override { return link_.IsLinked(); }
    void *GetBuffer() override { return link_.GetBuffer(); }
    bool Send() override
    {
        const bool sent = link_.Send();
        delivered_ = delivered_ || sent;
        return sent;
    }
    void InstallMessageHook() override { link_.InstallMessageHook(); }

    bool Delivered() const { return delivered_; }

private:
    ErrorReportLink &link_;
    bool delivered_ = false;
};

} // namespace convtaux::report
