/*
 * Keeps the buffer module's status record in one file-local global, set to module name "U_BUFFER"
 * by InitSharedBufferModule.
 */
#include "messaging/slot_buffer/buffer_module.h"

#include <convtaux/status_routines.h>

namespace convtaux {
namespace {

TPError g_bufferModuleRecord{};

} // namespace

void InitSharedBufferModule() { PInitModuleErr(g_bufferModuleRecord, "", "U_BUFFER"); }

TPError &BufferModuleRecord() { return g_bufferModuleRecord; }

} // namespace convtaux
