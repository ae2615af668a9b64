/*
 * Times a burst of records sent through the error link by several processes at once. StartEmitters
 * runs this program kEmitters times in emitter mode, and each emitter, in RunBurstEmitter, links
 * to the server, prints "linked" and blocks on one byte of standard input. BM_BurstOfEightEmitters
 * pauses its timer while they start, releases them all with one byte each and waits for them to
 * exit. It then waits until the server's log has grown by every record that did not land in the
 * emitters' own log.
 */
#include "benchmarks/link_burst.h"

#include "benchmarks/bench_server.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

namespace convtaux::bench {
namespace {

constexpr int kEmitters = 8;
constexpr int kRecordsEach = 2000;
// Limit for each wait on an emitter: starting, its "linked" line, and its exit.
constexpr int kProcessWaitMs = 60000;

TPError BurstRecord()
{
    TPError rec{};
    PInitModuleErr(rec, "", "U_BURST");
    rec.Err2File = 0;
    return rec;
}

// The emitters' own log: where FSetError puts what the link did not take.
std::filesystem::path OwnLog()
{
    // The emitters' working directory is BenchFolder too, so this is the file they append to.
    return BenchFolder() / (CurrentExeName() + ".LOG");
}

// Starts the emitters and waits until each has linked; false when one did not.
bool StartEmitters(std::array<std::unique_ptr<QProcess>, kEmitters> &emitters, qint64 serverPid)
{
    for (auto &emitter : emitters) {
        emitter = std::make_unique<QProcess>();
        emitter->setProgram(QCoreApplication::applicationFilePath());
        emitter->setArguments({QString::fromLatin1(kBurstEmitterOption.data(), kBurstEmitterOption.size()),
                               QString::number(serverPid)});
        emitter->setWorkingDirectory(QString::fromStdString(BenchFolder().string()));
        emitter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        emitter->start();
    }
    for (auto &emitter : emitters) {
        if (!emitter->waitForStarted(kProcessWaitMs))
            return false;
        // canReadLine is true only for a whole line, so a partly written "linked" keeps waiting,
        // up to 60 s each time.
        while (!emitter->canReadLine())
            if (!emitter->waitForReadyRead(kProcessWaitMs))
                return false;
        if (emitter->readLine().trimmed() != "linked")
            return false;
    }
    return true;
}

void BM_BurstOfEightEmitters(benchmark::State &state)
{
    LinkedServer &server = Server();
    if (!server.ok) {
        state.SkipWithError("no server: run under the build's session bus");
        return;
    }
    // Both logs grow by sizeof(TPError) per record, so growth in bytes divided by kRecord gives a
    // record count.
    constexpr std::uintmax_t kRecord = sizeof(TPError);
    // 8 emitters times 2000 records gives 16000.
    constexpr std::uintmax_t kAll = std::uintmax_t{kEmitters} * kRecordsEach;
    std::uintmax_t throughLink = 0;
    std::uintmax_t all = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::array<std::unique_ptr<QProcess>, kEmitters> emitters;
        if (!StartEmitters(emitters, server.process.processId())) {
            state.SkipWithError("an emitter did not link");
            return;
        }
        const std::uintmax_t collectedBefore = FileSize(server.log);
        const std::uintmax_t ownBefore = FileSize(OwnLog());
        state.ResumeTiming();

        // One byte to each emitter releases them all almost together; timing resumed just before.
        for (auto &emitter : emitters)
            emitter->write("g", 1);
        for (auto &emitter : emitters) {
            emitter->closeWriteChannel();
            emitter->waitForFinished(kProcessWaitMs);
        }
        const std::uintmax_t own = (FileSize(OwnLog()) - ownBefore) / kRecord;
        // Example: if the own log grew by 1000 records, the server log must reach collectedBefore
        // plus 15000 records' bytes.
        const std::uintmax_t expected = collectedBefore + (kAll - own) * kRecord;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // After the 60 s deadline the loop goes on anyway, and the shortfall shows as a lower
        // through_link instead of an error.
        while (FileSize(server.log) < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        throughLink += (FileSize(server.log) - collectedBefore) / kRecord;
        all += kAll;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(all));
    // The share of all records that reached the server's log; for example 15000 of 16000 gives
    // 0.9375.
    state.counters["through_link"] = all > 0 ? static_cast<double>(throughLink) / static_cast<double>(all) : 0;
}
BENCHMARK(BM_BurstOfEightEmitters)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int RunBurstEmitter(std::string_view serverPid)
{
    std::uint32_t pid = 0;
    // Text that is not a number, or that does not fit in 32 bits, makes from_chars fail and the
    // emitter exit with 1.
    if (std::from_chars(serverPid.data(), serverPid.data() + serverPid.size(), pid).ec != std::errc{}
        || !LinkToServer(pid))
        return 1;
    std::puts("linked");
    // Flushed at once, because the parent waits on the pipe for this line before it sends the
    // byte.
    std::fflush(stdout);
    char go = 0;
    // End of input or an error before the byte makes the emitter exit with 1 without reporting
    // anything.
    if (::read(STDIN_FILENO, &go, 1) != 1)
        return 1;
    TPError rec = BurstRecord();
    for (int i = 0; i < kRecordsEach; ++i)
        FSetError(0, rec, 10, "", static_cast<std::uint16_t>(i));
    return 0;
}

} // namespace convtaux::bench
