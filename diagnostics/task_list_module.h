#pragma once
// The task list module "U_TaskL": its module status record and the global
// task list VGTask.  The program's start-up calls
//
//   convtaux::task_list_module::StartUp();   // VGTask set up: reporting on,
//                                            // tracing off, log file
//
// after the shared buffer module and before the platform's automation
// support.  A normal start writes nothing; if VGTask cannot be created the
// module record reports (8, 2, "VGTask := TCTaskList.Create") to the log.

#include <convtaux/status_record.h>
#include "diagnostics/task_list.h"

#include <cstdint>
#include <functional>

namespace convtaux {

// The global task list; nullptr until the module's start-up.  Never released.
extern TCTaskList *VGTask;

namespace task_list_module {

// The module's status record, all zero until FInit.
TPError &ModuleRecord();

// Sets up the module record ("U_TaskL", switches as given), then creates
// VGTask and calls its FInit with the same switches unless it exists.
// Returns &ModuleRecord().
TPError *FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File) noexcept;

// FInit with the way VGTask is created given (tests make it throw).
TPError *FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File,
               const std::function<TCTaskList *()> &create) noexcept;

// The module's start-up, StartUp() (<convtaux/task_list.h>): VGTask :=
// nullptr, then FInit(1, 0, 1).

} // namespace task_list_module
} // namespace convtaux
