/*
 * Starts the messaging server once, on the first call to Server(), with its log and standard
 * output in the benchmarks' folder. It waits until the server prints its ready line, then links
 * VGErrorMsg by passing a link message straight to its handler. g_server keeps the started server
 * so EndBenchmarks can stop it before removing the folder, which it leaves first because
 * BenchFolder made it current.
 */
#include "benchmarks/bench_server.h"

#include "messaging/link/error_msg.h"
#include "platform/posix/thread_messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace convtaux::bench {
namespace {

// Set only inside Server()'s first call, so it stays null when no benchmark asked for the server
// and EndBenchmarks then stops nothing.
LinkedServer *g_server = nullptr;

QString JournalMode()
{
    const char *mode = std::getenv("CONVTAUX_BENCH_JOURNAL");
    // An unset or empty variable gives "off"; any other value is passed on as it is.
    return mode != nullptr && *mode != '\0' ? QString(mode) : QString("off");
}

bool WaitForReady(const std::filesystem::path &output)
{
    // Polls every 10 ms for at most 5000 ms; the verdict comes from the first moment the output is
    // non-empty, with no further waiting after that.
    for (int waited = 0; waited < 5000; waited += 10) {
        if (FileSize(output) > 0) {
            std::FILE *f = std::fopen(output.c_str(), "r");
            char line[128] = {};
            const bool ready = f && std::fgets(line, sizeof line, f)
                               && std::strncmp(line, "ready handle 1", 14) == 0;
            if (f)
                std::fclose(f);
            return ready;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

std::uintmax_t FileSize(const std::filesystem::path &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

bool LinkToServer(std::uint32_t serverPid)
{
    // wParam is (1 << 16) | 2, that is 0x10002, and lParam carries the server's process id.
    platform::ThreadMessage link{kLinkMessage, (1u << 16) | 2, serverPid};
    bool handled = false;
    VGErrorMsg->PMsgHandler(link, handled);
    return VGErrorMsg->Linked_();
}

LinkedServer &Server()
{
    static LinkedServer *server = [] {
        auto *s = new LinkedServer;
        g_server = s;
        s->log = BenchFolder() / "collected.LOG";
        const std::filesystem::path output = BenchFolder() / "server.out";
        s->process.setProgram(CONVTAUX_MSG_SERV);
        s->process.setArguments({"--log", QString::fromStdString(s->log.string()), "--map-suffix",
                                 "-bench-" + QString::number(::getpid()), "--journal=" + JournalMode()});
        // The counter exists only with --journal=on, so journal benchmarks can test it for null.
        if (JournalMode() == "on")
            s->journal = std::make_unique<platform::JournalCounter>("CONVTAUX_LOG=" + s->log.string());
        s->process.setStandardOutputFile(QString::fromStdString(output.string()));
        s->process.start();
        // On failure s is still returned with ok false, and g_server is already set, so
        // EndBenchmarks still ends the process.
        if (!s->process.waitForStarted(5000) || !WaitForReady(output))
            return s;
        s->ok = LinkToServer(static_cast<std::uint32_t>(s->process.processId()));
        return s;
    }();
    return *server;
}

void EndBenchmarks()
{
    if (g_server) {
        g_server->process.terminate();
        g_server->process.waitForFinished(3000);
    }
    // Leaves the folder first, because BenchFolder made it the current directory.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(BenchFolder());
}

} // namespace convtaux::bench
