#pragma once
// TCErrorMsg: the error-report link.  Its items carry whole 720-byte status
// records (kind 2), and it is the link the status dispatch FSetError uses
// once it is plugged in with SetCurrentErrorReportLink.
//
//   TCErrorMsg link;
//   link.PInitMsg(CErrEnabled, CErrTraceAll, CErr2File, 0, 100, "U_ERROR");
//   SetCurrentErrorReportLink(&link);
//   VGMsgHook = true; PSetMsgHook();     // its PMsgHandler becomes the hook

#include "diagnostics/error_report_link.h"
#include "messaging/link/gest_msg.h"

namespace convtaux {

class TCErrorMsg : public TCGestMsg, public ErrorReportLink {
public:
    explicit TCErrorMsg(QObject *owner = nullptr) : TCGestMsg(owner) {}
    explicit TCErrorMsg(LinkEnvironment &environment, QObject *owner = nullptr) : TCGestMsg(environment, owner) {}

    std::uint16_t FRecSize() const override { return 720; }
    std::uint8_t FMsgKind() const override { return 2; }
    std::uint8_t *FGetBuffer() { return TCGestMsg::FGetBuffer(); }

    // ErrorReportLink
    bool IsLinked() const override { return Linked_; }
    void *GetBuffer() override { return FGetBuffer(); }
    bool Send() override { return FSend(); }
    // Makes PMsgHandler the application's message hook, replacing any other.
    void InstallMessageHook() override;
};

} // namespace convtaux
