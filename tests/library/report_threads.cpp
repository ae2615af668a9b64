// report_threads: eight threads call convtaux_report() at the same moment in
// a program that has no Qt application object, then each once more.  Prints
// one line per thread: "thread I: FIRST SECOND" (the two results).
//   report_threads WAIT_MS
#include <convtaux/report.h>

#include <array>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    constexpr int kThreads = 8;
    const int waitMs = argc > 1 ? std::atoi(argv[1]) : 0;
    std::array<std::array<int, 2>, kThreads> results{};
    std::barrier start(kThreads);
    std::array<std::thread, kThreads> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads[i] = std::thread([&, i] {
            const std::string text = "thread " + std::to_string(i);
            start.arrive_and_wait();
            results[i][0] = convtaux_report(8, i, text.c_str(), waitMs);
            results[i][1] = convtaux_report(8, 100 + i, text.c_str(), waitMs);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        std::printf("thread %d: %d %d\n", i, results[i][0], results[i][1]);
    return 0;
}
