// A task for the task list tests: starts as many extra threads as its
// argument says, writes one byte to standard output once they all run, then
// waits until it is killed.
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void *Wait(void *)
{
    for (;;)
        ::pause();
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    const int extraThreads = argc > 1 ? std::atoi(argv[1]) : 0;
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setstacksize(&attr, 256 * 1024);
    for (int i = 0; i < extraThreads; ++i) {
        pthread_t thread;
        if (::pthread_create(&thread, &attr, Wait, nullptr) != 0)
            return 1;
    }
    const char ready = 'R';
    if (::write(STDOUT_FILENO, &ready, 1) != 1)
        return 1;
    for (;;)
        ::pause();
}
