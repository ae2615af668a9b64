#include "diagnostics/task_list_module.h"

#include <convtaux/error_report_link.h>
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list_status.h"

#include <new>

namespace convtaux {

TCTaskList *VGTask = nullptr;

namespace task_list_module {
namespace {

TPError g_moduleRecord{};

} // namespace

TPError &ModuleRecord() { return g_moduleRecord; }

TPError *FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File,
               const std::function<TCTaskList *()> &create) noexcept
{
    TPError &rec = g_moduleRecord;
    PInitModuleErr(rec, "", "U_TaskL");
    rec.Enabled = Enabled;
    rec.TraceAll = TraceAll;
    rec.Err2File = Err2File;
    if (Err2File == 0)
        PSetMsgHook();
    const std::uint8_t level = FPushProc(rec, "FInit");

    if (VGTask == nullptr) {
        try {
            VGTask = create();
            if (VGTask == nullptr)
                throw std::bad_alloc();
            VGTask->FInit(Enabled, TraceAll, Err2File);
        } catch (...) {
            FSetError(level, rec, task_list_status::kVGTaskNotCreated,
                      "VGTask := TCTaskList.Create");
            return &rec;
        }
    }
    FSetError(level, rec, kSucceeded, "");
    return &rec;
}

TPError *FInit(std::uint8_t Enabled, std::uint8_t TraceAll, std::uint8_t Err2File) noexcept
{
    return FInit(Enabled, TraceAll, Err2File, [] { return new TCTaskList(); });
}

// A second start-up (a library user reporting more than once) sets the
// module record up again and keeps the task list the first one made: it
// lives until the process ends.
void StartUp() noexcept
{
    FInit(1, 0, 1);
}

} // namespace task_list_module
} // namespace convtaux
