#pragma once
// Stands in front of the error-report link and remembers whether a record
// went through it, and its bytes: the status dispatch does not say where a
// record went.
//
//   ObservedLink observed(*VGErrorMsg);
//   SetCurrentErrorReportLink(&observed);
//   FSetError(...);
//   observed.Delivered()   // true: the link took the record
//   observed.SentBytes()   // the 720 bytes it sent

#include <convtaux/error_report_link.h>
#include <convtaux/status_record.h>

#include <array>
#include <cstring>
#include <span>

namespace convtaux::report {

class ObservedLink : public ErrorReportLink {
public:
    explicit ObservedLink(ErrorReportLink &link) : link_(link) {}

    bool IsLinked() const override { return link_.IsLinked(); }
    void *GetBuffer() override
    {
        slot_ = link_.GetBuffer();
        return slot_;
    }
    bool Send() override
    {
        if (slot_ != nullptr)
            std::memcpy(bytes_.data(), slot_, bytes_.size());
        const bool sent = link_.Send();
        delivered_ = delivered_ || sent;
        return sent;
    }
    void InstallMessageHook() override { link_.InstallMessageHook(); }

    bool Delivered() const { return delivered_; }
    std::span<const unsigned char> SentBytes() const { return bytes_; }

private:
    ErrorReportLink &link_;
    void *slot_ = nullptr;
    std::array<unsigned char, kStatusRecordSize> bytes_{};
    bool delivered_ = false;
};

} // namespace convtaux::report
