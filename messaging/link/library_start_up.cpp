/*
 * Starts the library's modules in order: buffers, task list and automation first, as the message
 * link module and error-report link use them.
 */
#include <convtaux/library_start_up.h>

#include "diagnostics/task_list_module.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/link_module.h"
#include "platform/qt/automation.h"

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
