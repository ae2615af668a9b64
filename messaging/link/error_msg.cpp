/*
 * Installs PMsgHandler as the application's message hook; the hook holds this, so the link must
 * outlive it.
 */
#include "messaging/link/error_msg.h"

namespace convtaux {

void TCErrorMsg::InstallMessageHook()
{
    platform::SetApplicationMessageHook(
        [this](platform::ThreadMessage &message, bool &handled) { PMsgHandler(message, handled); });
}

} // namespace convtaux
