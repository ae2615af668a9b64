// Speed of the log writer and of one task listing.
//
//   build/bin/diagnostics_benchmark --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//
// Appends run in a fresh folder under /tmp, emptied at the start of each run.
#include "benchmarks/bench_folder.h"
#include <convtaux/status_dispatch.h>
#include "diagnostics/task_list.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace convtaux {
namespace {

// Fixed iteration count, so both append benchmarks write the same 20,000 records.
constexpr int kAppends = 20000;

using bench::BenchFolder;

void BM_FSetErrorAppend(benchmark::State &state)
{
    // Each run starts with no bench.LOG in the folder, so the appends start from an empty file.
    std::filesystem::remove(BenchFolder() / "bench.LOG");
    TPError rec{};
    rec.Enabled = 1;
    rec.Err2File = 1;
    rec.ExeName.Assign("bench");
    rec.ModuleName.Assign("U_TaskL");
    rec.ObjectName.Assign("TCTaskList");
    for (auto _ : state)
        FSetError(0, rec, 3, "", 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FSetErrorAppend)->Iterations(kAppends)->Unit(benchmark::kMicrosecond);

void BM_PlainOpenWriteClose(benchmark::State &state)
{
    std::filesystem::remove(BenchFolder() / "plain.LOG");
    // A 720-byte record with its first five bytes set and the rest zero; opening, writing and
    // closing it once per iteration is the plain baseline for FSetError's appends.
    unsigned char record[720] = {1, 0, 1, 3, 1};
    for (auto _ : state) {
        // A relative path, so it lands in BenchFolder, which is the current directory.
        const int fd = ::open("plain.LOG", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, record, sizeof record));
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainOpenWriteClose)->Iterations(kAppends)->Unit(benchmark::kMicrosecond);

void BM_PListTask(benchmark::State &state)
{
    TCTaskList tasks;
    tasks.FInit(1, 0, 1);
    for (auto _ : state) {
        tasks.PListTask();
        benchmark::DoNotOptimize(tasks.ProcCount_());
    }
    // The counters report the counts from the last listing.
    state.counters["tasks"] = tasks.ProcCount_();
    state.counters["threads"] = tasks.ThreadCount_();
}
BENCHMARK(BM_PListTask)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace convtaux

int main(int argc, char **argv)
{
    // The first call makes the folder and makes it current before any benchmark runs.
    const std::filesystem::path folder = convtaux::bench::BenchFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
