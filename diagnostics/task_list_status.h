#pragma once
// Outcomes the task list and its module report besides success, by routine.

#include <convtaux/status_code.h>

namespace convtaux::task_list_status {

// TCTaskList::FInit: making the name list threw; ErrText
// "_TaskNameList := TStringList.Create".
inline constexpr StatusOutcome kNameListNotCreated{StatusCode::CreationFailed, 2};
// TCTaskList::FInit, and a listing that runs out of memory: ErrText holds the
// exception's message.
inline constexpr StatusOutcome kExceptionCaught{StatusCode::ExceptionCaught, 0};
// FInitFail_: a public operation on a task list whose FInit did not succeed.
inline constexpr StatusOutcome kNotInitialised{StatusCode::NotInitialised, 1};
// The module's FInit: creating or setting up VGTask threw; ErrText
// "VGTask := TCTaskList.Create".
inline constexpr StatusOutcome kVGTaskNotCreated{StatusCode::CreationFailed, 2};

} // namespace convtaux::task_list_status
