#include "messaging/library_start_up.h"

#include "diagnostics/task_list_module.h"
#include "messaging/buffer_module.h"
#include "messaging/link_module.h"
#include "platform/automation.h"

namespace convtaux {

void StartLibraryModules()
{
    InitSharedBufferModule();
    task_list_module::StartUp();
    platform::InitAutomation();
    InitMessageLinkModule();
    InitErrorReportLink();
}

} // namespace convtaux
