#pragma once
// The shared buffer module: its module status record, the template of every
// TOBuffer's own record.  Nothing reports through it.
//
//   InitSharedBufferModule();                 // at start-up, once
//   BufferModuleRecord().ModuleName.View();   // "U_BUFFER"

#include <convtaux/status_record.h>

namespace convtaux {

// Start-up of the module: sets the record up with module name "U_BUFFER".
void InitSharedBufferModule();

TPError &BufferModuleRecord();

} // namespace convtaux
