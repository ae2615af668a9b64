#pragma once
// TCErrorMsg: the error-report link.  Its items carry whole 720-byte status
// records (kind 2), and it is the link the status dispatch FSetError uses
// once it is plugged in with SetCurrentErrorReportLink.  StartLibraryModules
// makes the program's own, VGErrorMsg, an emitter named "U_ERROR"; most
// programs only call LinkErrorReports (<convtaux/error_link.h>) and leave
// the link to FSetError.
//
//   TCErrorMsg link;
//   link.PInitMsg(CErrEnabled, CErrTraceAll, CErr2File, 0, 100, "U_ERROR");
//   SetCurrentErrorReportLink(&link);
//   VGMsgHook = true; PSetMsgHook();     // its PMsgHandler becomes the hook
//
// Same thread rule as every link: the thread of the program's event loop.

#include <convtaux/error_report_link.h>
#include <convtaux/export.h>
#include <convtaux/message_link.h>

#include <cstdint>

namespace convtaux {

class CONVTAUX_MESSAGING_EXPORT TCErrorMsg : public TCGestMsg, public ErrorReportLink {
public:
    TCErrorMsg() = default;
    explicit TCErrorMsg(LinkEnvironment &environment) : TCGestMsg(environment) {}

    std::uint16_t FRecSize() const override { return 720; }
    std::uint8_t FMsgKind() const override { return 2; }
    std::uint8_t *FGetBuffer() { return TCGestMsg::FGetBuffer(); }

    // ErrorReportLink
    bool IsLinked() const override { return Linked_(); }
    void *GetBuffer() override { return FGetBuffer(); }
    bool Send() override { return FSend(); }
    // Makes PMsgHandler the application's message hook, replacing any other.
    void InstallMessageHook() override;
};

// The program's error-report link, made by StartLibraryModules (an emitter
// "U_ERROR" of 100 items); nullptr before.  It lives until the process ends.
extern CONVTAUX_MESSAGING_EXPORT TCErrorMsg *VGErrorMsg;

} // namespace convtaux
