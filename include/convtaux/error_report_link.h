#pragma once
// What the status dispatch needs of the error-report link.  The messaging
// library plugs its link in at start-up; until then there is none and every
// reported record goes to the log file.

#include <convtaux/export.h>

namespace convtaux {

class CONVTAUX_DIAGNOSTICS_EXPORT ErrorReportLink {
public:
    virtual ~ErrorReportLink() = default;

    virtual bool IsLinked() const = 0;
    // Reserves a slot and returns its data area (720 bytes), or nullptr when
    // no slot is free.  Returns the same area again until Send().
    virtual void *GetBuffer() = 0;
    // Marks the reserved slot sent and tells the receiver; false on failure.
    virtual bool Send() = 0;
    // Makes the link's message handler the application's message hook.
    virtual void InstallMessageHook() = 0;
};

// The global link (VGErrorMsg), or nullptr while it does not exist.
CONVTAUX_DIAGNOSTICS_EXPORT ErrorReportLink *CurrentErrorReportLink();
CONVTAUX_DIAGNOSTICS_EXPORT void SetCurrentErrorReportLink(ErrorReportLink *link);

// Switch that lets PSetMsgHook install the link's hook; false from start-up on.
extern CONVTAUX_DIAGNOSTICS_EXPORT bool VGMsgHook;

// Installs the error link's handler as the application's message hook when
// VGMsgHook is true and a link exists; does nothing otherwise.
CONVTAUX_DIAGNOSTICS_EXPORT void PSetMsgHook();

} // namespace convtaux
