// list-tasks: lists the programs a link can reach (those of the user that
// own a message queue of the library, such as MSG_SERV.EXE) with the task
// list of the diagnostics library (no Qt), then looks up the name given.
#include <convtaux/status_record.h>
#include <convtaux/task_list.h>

#include <iostream>

int main(int argc, char **argv)
{
    using namespace convtaux;

    TCTaskList tasks;
    if (tasks.FInit(1, 0, 1)->Code != 0) {   // a failure goes to ./list-tasks.LOG
        std::cerr << "the task list could not be set up\n";
        return 1;
    }
    const TaskNameList *names = tasks.FGetTaskNameList_();
    for (std::size_t i = 0; names != nullptr && i < names->size(); ++i)
        std::cout << (*names)[i] << " (thread " << tasks.ThreadIds_()[i] << ")\n";
    if (tasks.ProcOverflow_())
        std::cout << "... and more than " << TCTaskList::kMaxTasks << " in all\n";

    if (argc > 1) {
        tasks.PSetTaskName_(argv[1]);   // letter case ignored
        if (tasks.TaskIndex_() >= 0)
            std::cout << argv[1] << ": task " << tasks.TaskIndex_() << '\n';
        else
            std::cout << argv[1] << ": not among the listed tasks\n";
    }
    return 0;
}
