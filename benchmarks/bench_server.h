#pragma once
// What the messaging benchmarks share: their folder (bench_folder.h), and one
// MSG_SERV.EXE started for the whole run and linked with VGErrorMsg as its
// announcement would link it (handle 1, the server's main thread).
//
// The server runs with --journal=$CONVTAUX_BENCH_JOURNAL (off by default);
// LinkedServer::journal counts what reaches the journal with --journal=on.

#include "benchmarks/bench_folder.h"
#include "platform/journal/system_journal.h"

#include <QProcess>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace convtaux::bench {

// The size of the file at `path`; 0 when there is none.
std::uintmax_t FileSize(const std::filesystem::path &path);

struct LinkedServer {
    QProcess process;
    std::filesystem::path log;
    bool ok = false;
    std::unique_ptr<platform::JournalCounter> journal;   // with --journal=on
};

// The server, started on first use; ok is false when it did not start or
// VGErrorMsg could not link to it.
LinkedServer &Server();

// Links VGErrorMsg to the running server of process `serverPid`; true when
// linked.
bool LinkToServer(std::uint32_t serverPid);

// Ends the server, if it was started, and removes the folder.
void EndBenchmarks();

} // namespace convtaux::bench
