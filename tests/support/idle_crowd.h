#pragma once
// Idle processes of the test's user, so that a test runs among hundreds of
// processes as on a user's machine: `count` children running "sleep 600",
// killed and reaped when the object goes.
//
//   IdleCrowd crowd(200);
//   crowd.Size()   // how many started
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace convtaux::test {

class IdleCrowd {
public:
    explicit IdleCrowd(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::execlp("sleep", "sleep", "600", nullptr);
                ::_exit(127);
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    ~IdleCrowd()
    {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }
    IdleCrowd(const IdleCrowd &) = delete;
    IdleCrowd &operator=(const IdleCrowd &) = delete;

    std::size_t Size() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

} // namespace convtaux::test
