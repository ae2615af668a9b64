// Speed of the error link against the log file, and latency of one posted
// thread message.  Needs the private session bus of the build, which can
// start the server; run it with
//
//   dbus-run-session --config-file=build/dbus/session-bus.conf --
//       build/bin/messaging_benchmark --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//
// BM_RecordsThroughLink: records from this process (an emitter) to a running
// MSG_SERV.EXE, which logs each one; the time runs until the server's log
// holds the whole batch.  BM_RecordsThroughLogFile: the same records appended
// by FSetError to the log file.  BM_PostedMessageRoundTrip: one message to a
// thread waiting on its queue and one back (half of it is the one-way figure).
//
// The server runs with --journal=$CONVTAUX_BENCH_JOURNAL (off by default);
// benchmarks/journal_cost.sh runs these with off and on against a journald
// of its own.  BM_RecordsIntoLogAndJournal: as BM_RecordsThroughLink, the
// time running until the journal holds the whole batch too.
// BM_SdJournalSend: the same records' entries sent straight to the journal
// by this process, one sd_journal_sendv each.

#include "benchmarks/bench_server.h"
#include "benchmarks/link_burst.h"
#include "diagnostics/journal_fields.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "diagnostics/task_list_module.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/error_msg.h"
#include "messaging/link/link_module.h"
#include "platform/qt/application_messages.h"
#include "platform/qt/automation.h"
#include "platform/journal/system_journal.h"
#include <convtaux/message_handler.h>
#include "platform/posix/thread_messages.h"
#include "tests/support/opened_queue.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux {
namespace {

using bench::BenchFolder;
using bench::FileSize;
using bench::LinkedServer;
using bench::Server;

constexpr int kBatch = 2000;

TPError BenchRecord(std::uint8_t err2File)
{
    TPError rec{};
    PInitModuleErr(rec, "", "U_BENCH");
    rec.Err2File = err2File;
    return rec;
}

// Sends kBatch records to the server; back once its log holds them all, and
// the journal too when `inJournal` (the entries counted so far) is given.
bool SendBatch(LinkedServer &server, TPError &rec, std::uintmax_t &expected, std::uint64_t *inJournal = nullptr)
{
    for (int i = 0; i < kBatch; ++i) {
        std::uint8_t *slot = nullptr;
        while ((slot = VGErrorMsg->FGetBuffer()) == nullptr)
            std::this_thread::yield();   // the server has not released any yet
        rec.SubCode = static_cast<std::uint16_t>(i);
        std::memcpy(slot, &rec, sizeof rec);
        VGErrorMsg->FSend();
    }
    expected += static_cast<std::uintmax_t>(kBatch) * sizeof(TPError);
    while (FileSize(server.log) < expected)
        std::this_thread::yield();
    if (inJournal == nullptr)
        return true;
    *inJournal += kBatch;
    return server.journal->WaitFor(*inJournal, 10000);
}

void BM_RecordsThroughLink(benchmark::State &state)
{
    LinkedServer &server = Server();
    if (!server.ok) {
        state.SkipWithError("no server: run under the build's session bus");
        return;
    }
    TPError rec = BenchRecord(0);
    std::uintmax_t expected = FileSize(server.log);
    for (auto _ : state)
        SendBatch(server, rec, expected);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RecordsThroughLink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordsIntoLogAndJournal(benchmark::State &state)
{
    LinkedServer &server = Server();
    if (!server.ok || !server.journal || !*server.journal) {
        state.SkipWithError("no server writing to a journal: see benchmarks/journal_cost.sh");
        return;
    }
    TPError rec = BenchRecord(0);
    std::uintmax_t expected = FileSize(server.log);
    // What earlier benchmarks left: the entries the journal gets, once no
    // more arrive (records beyond what the server queues for a slow journal
    // are in the log only).
    server.journal->WaitFor(UINT64_MAX, 2000);
    std::uint64_t inJournal = server.journal->Seen();
    for (auto _ : state) {
        if (!SendBatch(server, rec, expected, &inJournal)) {
            state.SkipWithError("the journal did not get every record");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RecordsIntoLogAndJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SdJournalSend(benchmark::State &state)
{
    TPError rec = BenchRecord(0);
    const std::string log = (BenchFolder() / "direct.LOG").string();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            rec.SubCode = static_cast<std::uint16_t>(i);
            const auto fields = JournalFields(rec, {JournalTime(std::chrono::system_clock::now()), log});
            if (!platform::SendJournalEntry(fields)) {
                state.SkipWithError("the journal does not take entries");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SdJournalSend)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordsThroughLogFile(benchmark::State &state)
{
    BenchFolder();
    TPError rec = BenchRecord(1);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            FSetError(0, rec, 10, "", static_cast<std::uint16_t>(i));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RecordsThroughLogFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thread that answers each message on its queue with one to the poster.
struct Echo {
    std::atomic<platform::ThreadId> tid{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    Echo()
    {
        thread = std::thread([this] {
            platform::ThreadMessageQueue queue = test::OpenedQueue();
            tid = queue.Owner();
            pollfd fd{queue.Descriptor(), POLLIN, 0};
            while (!stop) {
                if (::poll(&fd, 1, 100) <= 0)
                    continue;
                queue.Drain([](const platform::ThreadMessage &m) {
                    platform::PostThreadMessage(m.lParam, {m.message, m.wParam, 0});
                });
            }
        });
        while (tid == 0)
            std::this_thread::yield();
    }
    ~Echo()
    {
        stop = true;
        thread.join();
    }
};

void BM_PostedMessageRoundTrip(benchmark::State &state)
{
    Echo echo;
    platform::ThreadMessageQueue own = test::OpenedQueue();
    pollfd fd{own.Descriptor(), POLLIN, 0};
    std::uint32_t n = 0;
    for (auto _ : state) {
        platform::PostThreadMessage(echo.tid, {1134, ++n, own.Owner()});
        std::size_t got = 0;
        while (got == 0) {
            ::poll(&fd, 1, 1000);
            got = own.Drain([](const platform::ThreadMessage &) {});
        }
    }
}
BENCHMARK(BM_PostedMessageRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace convtaux

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    convtaux::platform::SetMessageHandler(
        [](const convtaux::platform::MessageRequest &) { return convtaux::platform::MessageAnswer::Ok; });
    convtaux::InitSharedBufferModule();
    convtaux::task_list_module::StartUp();
    convtaux::platform::InitAutomation();
    convtaux::InitMessageLinkModule();
    convtaux::InitErrorReportLink();
    if (argc == 3 && argv[1] == convtaux::bench::kBurstEmitterOption)
        return convtaux::bench::RunBurstEmitter(argv[2]);
    convtaux::bench::BenchFolder();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    convtaux::bench::EndBenchmarks();
    convtaux::FinalizeMessageLinkModule();
    return 0;
}
