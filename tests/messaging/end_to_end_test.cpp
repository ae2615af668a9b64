// The message server, emitters and a stand-in receiver in processes of their
// own, as on a user's machine.  CTest runs this program inside a fresh PID
// namespace (so that the task lists see only these processes) and on a
// private session bus that can activate the server of this build.

#include <convtaux/status_record_codec.h>
#include "platform/qt/automation.h"
#include "tests/messaging/peer_process.h"
#include "tests/support/idle_crowd.h"
#include "tests/support/scoped_temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace convtaux {
namespace {

using testing::PeerProcess;
namespace fs = std::filesystem;

std::vector<std::string> RecordsIn(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> records;
    for (std::size_t at = 0; at + kStatusRecordSize <= bytes.size(); at += kStatusRecordSize)
        records.push_back(bytes.substr(at, kStatusRecordSize));
    if (bytes.size() % kStatusRecordSize != 0)
        records.push_back("torn tail");
    return records;
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "messaging_end_to_end_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        if (needsOwnNamespace_ && ::getpid() > 64)
            GTEST_SKIP() << "runs in a PID namespace of its own (see tests/messaging/CMakeLists.txt)";
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a private session bus";
        suffix_ = "-e2e-" + std::to_string(::getpid()) + "-"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The message queues of every process of the test, in a folder of its own.
        const fs::path runtime = folder_.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        if (const char *old = std::getenv("XDG_RUNTIME_DIR"))
            previousRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        runtimeSet_ = true;
    }
    void TearDown() override
    {
        for (auto &peer : peers_)
            peer->Stop();
        // The blocks and queues went with the runtime folder, inside folder_.
        if (runtimeSet_ && previousRuntime_)
            ::setenv("XDG_RUNTIME_DIR", previousRuntime_->c_str(), 1);
        else if (runtimeSet_)
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    PeerProcess &Start(const QString &program, const QStringList &args,
                       PeerProcess::StopBy stopBy = PeerProcess::StopBy::Quit)
    {
        peers_.push_back(std::make_unique<PeerProcess>(
            program, args, QString::fromStdString(folder_.path().string()), stopBy));
        EXPECT_TRUE(peers_.back()->Started()) << program.toStdString();
        return *peers_.back();
    }

    // An emitter that installed its hook (or not); returns once it is ready.
    PeerProcess &StartEmitter(const std::string &sentFile, bool hook = true)
    {
        QStringList args{"emit", "--sent", QString::fromStdString((folder_.path() / sentFile).string())};
        if (hook)
            args << "--hook";
        PeerProcess &peer = Start(CONVTAUX_LINK_PEER, args);
        const std::string ready = peer.WaitForLine("ready ");
        EXPECT_NE(ready, "");
        EXPECT_NE(ready.find(" server 1"), std::string::npos) << ready;   // activatable
        return peer;
    }

    PeerProcess &StartServer(int items = 78)
    {
        PeerProcess &server = Start(CONVTAUX_MSG_SERV,
                                    {"--log", QString::fromStdString(ServerLog().string()), "--items",
                                     QString::number(items), "--map-suffix", QString::fromStdString(suffix_)},
                                    PeerProcess::StopBy::Terminate);
        EXPECT_NE(server.WaitForLine("ready handle 1 map MSG_SERV.EXE" + suffix_), "");
        return server;
    }

    // Asks `emitter` until it reports the wanted link state.
    static std::string WaitForStatus(PeerProcess &emitter, const std::string &wanted, int ms = 5000)
    {
        std::string last;
        for (int waited = 0; waited < ms; waited += 50) {
            emitter.Write("status");
            last = emitter.WaitForLine("linked ");
            if (last.rfind(wanted, 0) == 0)
                return last;
            QThread::msleep(50);
        }
        return last;
    }

    // Asks `emitter` until it is linked to the receiver whose main thread is
    // `server` (a server's queue is its main thread's).
    static bool WaitForPeer(PeerProcess &emitter, const PeerProcess &server, int ms = 10000)
    {
        const std::string wanted = "peer " + std::to_string(server.Pid()) + " linked 1";
        for (int waited = 0; waited < ms; waited += 50) {
            emitter.Write("peer");
            if (emitter.WaitForLine("peer ") == wanted)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Waits until no process owns the message server's bus name: a killed
    // server keeps it until the bus has seen its connection close.
    static bool WaitUntilServerNameIsFree(int ms = 10000)
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        const QString name = platform::AutomationAddressOf("TCFMapServ").service;
        for (int waited = 0; waited < ms; waited += 20) {
            if (!bus->isServiceRegistered(name).value())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    static std::string TidOf(PeerProcess &emitter)
    {
        for (const std::string &line : emitter.Lines())
            if (line.rfind("ready tid ", 0) == 0)
                return line.substr(10, line.find(' ', 10) - 10);
        return "0";
    }

    fs::path ServerLog() const { return folder_.path() / "collected.LOG"; }
    fs::path EmitterLog() const { return folder_.path() / "link_peer.LOG"; }
    fs::path Sent(const std::string &name) const { return folder_.path() / name; }

    bool needsOwnNamespace_ = true;
    testing::ScopedTempFolder folder_;
    std::string suffix_;
    std::vector<std::unique_ptr<PeerProcess>> peers_;
    std::optional<std::string> previousRuntime_;
    bool runtimeSet_ = false;
};

TEST_F(EndToEndTest, RecordsFromTwoEmittersArriveWholeInTheServerLog)
{
    PeerProcess &first = StartEmitter("first.sent");
    PeerProcess &second = StartEmitter("second.sent");
    PeerProcess &server = StartServer();
    EXPECT_EQ(WaitForStatus(first, "linked 1"), "linked 1 handle 1");
    EXPECT_EQ(WaitForStatus(second, "linked 1"), "linked 1 handle 1");

    first.Write("send 30 first");
    second.Write("send 30 second");
    EXPECT_NE(first.WaitForLine("sent "), "");
    EXPECT_NE(second.WaitForLine("sent "), "");
    ASSERT_TRUE(server.WaitForLines("record ", 60));
    server.Stop();

    std::vector<std::string> sent = RecordsIn(Sent("first.sent"));
    const std::vector<std::string> more = RecordsIn(Sent("second.sent"));
    sent.insert(sent.end(), more.begin(), more.end());
    ASSERT_EQ(sent.size(), 60u);
    EXPECT_EQ(Sorted(RecordsIn(ServerLog())), Sorted(sent));
    EXPECT_FALSE(fs::exists(EmitterLog()));
    EXPECT_EQ(first.CountLines("MODAL"), 0u);
    EXPECT_NE(server.Lines().back().find("code 10 sub-code"), std::string::npos) << server.Lines().back();
}

TEST_F(EndToEndTest, WithoutHookTheEmitterStaysUnlinkedAndWritesItsOwnLog)
{
    PeerProcess &emitter = StartEmitter("emitter.sent", /*hook=*/false);
    StartServer();
    QThread::msleep(300);   // time for the link message to be dropped
    EXPECT_EQ(WaitForStatus(emitter, "linked 0", 500), "linked 0 handle 0");
    emitter.Write("send 3 alone");
    EXPECT_NE(emitter.WaitForLine("sent "), "");
    EXPECT_EQ(RecordsIn(EmitterLog()), RecordsIn(Sent("emitter.sent")));
    EXPECT_EQ(RecordsIn(ServerLog()).size(), 0u);
    EXPECT_EQ(emitter.CountLines("MODAL"), 0u);
}

TEST_F(EndToEndTest, FullBufferSendsTheRestToTheEmittersLog)
{
    PeerProcess &emitter = StartEmitter("emitter.sent");
    PeerProcess &server = StartServer(3);
    ASSERT_EQ(WaitForStatus(emitter, "linked 1"), "linked 1 handle 1");
    server.Signal(SIGSTOP);   // a busy server releases nothing
    emitter.Write("send 5 full");
    EXPECT_NE(emitter.WaitForLine("sent "), "");
    server.Signal(SIGCONT);
    ASSERT_TRUE(server.WaitForLines("record ", 3));
    server.Stop();

    EXPECT_EQ(emitter.CountLines("MODAL  plus de place dans le buffer !!! "), 2u);
    const std::vector<std::string> sent = RecordsIn(Sent("emitter.sent"));
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(Sorted(RecordsIn(ServerLog())), Sorted({sent[0], sent[1], sent[2]}));
    EXPECT_EQ(RecordsIn(EmitterLog()), (std::vector<std::string>{sent[3], sent[4]}));
}

TEST_F(EndToEndTest, SecondLinkMessageIsIgnored)
{
    PeerProcess &emitter = StartEmitter("emitter.sent");
    PeerProcess &server = StartServer();
    ASSERT_EQ(WaitForStatus(emitter, "linked 1"), "linked 1 handle 1");

    const std::string other = "other" + suffix_;
    PeerProcess &announcer = Start(CONVTAUX_LINK_PEER, {"announce", "--name", QString::fromStdString(other),
                                                       "--size", "64979", "--to",
                                                       QString::fromStdString(TidOf(emitter))});
    EXPECT_EQ(announcer.WaitForLine("announced "), "announced handle 2");
    QThread::msleep(200);
    EXPECT_EQ(WaitForStatus(emitter, "linked 1"), "linked 1 handle 1");
    emitter.Write("send 2 still");
    ASSERT_TRUE(server.WaitForLines("record ", 2));
    server.Stop();
    EXPECT_EQ(Sorted(RecordsIn(ServerLog())), Sorted(RecordsIn(Sent("emitter.sent"))));
}

TEST_F(EndToEndTest, EmitterStartedAfterTheServerIsAnnouncedToAndDelivers)
{
    PeerProcess &server = StartServer();
    PeerProcess &emitter = StartEmitter("emitter.sent");   // its queue appears after the broadcast
    EXPECT_EQ(WaitForStatus(emitter, "linked 1"), "linked 1 handle 1");
    emitter.Write("send 5 late");
    ASSERT_TRUE(server.WaitForLines("record ", 5));
    server.Stop();
    EXPECT_EQ(Sorted(RecordsIn(ServerLog())), Sorted(RecordsIn(Sent("emitter.sent"))));
    EXPECT_FALSE(fs::exists(EmitterLog()));
}

// The same programs on this machine as it is, outside any PID namespace and
// with 200 more idle processes of the user running (CTest sets
// CONVTAUX_CROWD=200 for messaging_link_on_this_machine_test).
class OrdinaryMachineTest : public EndToEndTest {
protected:
    OrdinaryMachineTest() { needsOwnNamespace_ = false; }

    static void SetUpTestSuite()
    {
        EndToEndTest::SetUpTestSuite();
        crowd_ = std::make_unique<test::IdleCrowd>(qEnvironmentVariableIntValue("CONVTAUX_CROWD"));
    }
    static void TearDownTestSuite() { crowd_.reset(); }
    void SetUp() override
    {
        if (!crowd_ || crowd_->Size() == 0)
            GTEST_SKIP() << "runs with CONVTAUX_CROWD idle processes (see tests/messaging/CMakeLists.txt)";
        EndToEndTest::SetUp();
    }

    // Every record of the .sent files, in the server's log or the emitters'.
    void ExpectEveryRecordLoggedOnce(const std::vector<std::string> &sentFiles)
    {
        std::vector<std::string> sent;
        for (const std::string &file : sentFiles) {
            const auto more = RecordsIn(Sent(file));
            sent.insert(sent.end(), more.begin(), more.end());
        }
        std::vector<std::string> logged = RecordsIn(ServerLog());
        const auto own = RecordsIn(EmitterLog());
        logged.insert(logged.end(), own.begin(), own.end());
        EXPECT_EQ(logged.size(), sent.size());
        EXPECT_TRUE(Sorted(logged) == Sorted(sent)) << "lost or doubled records";
    }

    static std::unique_ptr<test::IdleCrowd> crowd_;
};

std::unique_ptr<test::IdleCrowd> OrdinaryMachineTest::crowd_;

TEST_F(OrdinaryMachineTest, EmittersStartedBeforeAndAfterTheServerLinkAndDeliver)
{
    PeerProcess &before = StartEmitter("before.sent");
    PeerProcess &server = StartServer();
    PeerProcess &after = StartEmitter("after.sent");
    EXPECT_EQ(WaitForStatus(before, "linked 1"), "linked 1 handle 1");
    EXPECT_EQ(WaitForStatus(after, "linked 1"), "linked 1 handle 1");

    before.Write("send 30 before");   // 60 records: the block holds them all
    after.Write("send 30 after");
    EXPECT_NE(before.WaitForLine("sent "), "");
    EXPECT_NE(after.WaitForLine("sent "), "");
    ASSERT_TRUE(server.WaitForLines("record ", 60));
    server.Stop();
    ExpectEveryRecordLoggedOnce({"before.sent", "after.sent"});
    EXPECT_FALSE(fs::exists(EmitterLog()));
}

// kill -9 of the server while 3,000 records are on their way: each one ends
// up once, in the server's log or in the emitters' own, and the emitters
// link to the restarted server and deliver to it.
TEST_F(OrdinaryMachineTest, KilledServerLosesNoRecordAndTheRestartedOneTakesOver)
{
    std::vector<PeerProcess *> emitters;
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back("emitter" + std::to_string(i) + ".sent");
        emitters.push_back(&StartEmitter(files.back()));
    }
    PeerProcess &first = StartServer();
    for (PeerProcess *emitter : emitters)
        ASSERT_EQ(WaitForStatus(*emitter, "linked 1", 15000), "linked 1 handle 1");

    for (int i = 0; i < 3; ++i)
        emitters[static_cast<std::size_t>(i)]->Write("send 1000 burst" + std::to_string(i));
    ASSERT_TRUE(first.WaitForLines("record ", 300, 30000));
    first.Signal(SIGKILL);
    for (PeerProcess *emitter : emitters)
        ASSERT_NE(emitter->WaitForLine("sent ", 60000), "");
    ASSERT_TRUE(first.WaitForExit());
    ASSERT_TRUE(WaitUntilServerNameIsFree());

    PeerProcess &second = StartServer();
    for (PeerProcess *emitter : emitters)
        ASSERT_TRUE(WaitForPeer(*emitter, second));
    const std::size_t leftBehind = second.CountLines("record ");
    for (int i = 0; i < 3; ++i)
        emitters[static_cast<std::size_t>(i)]->Write("send 10 later" + std::to_string(i));
    for (PeerProcess *emitter : emitters)
        ASSERT_NE(emitter->WaitForLine("sent ", 10000), "");
    ASSERT_TRUE(second.WaitForLines("record ", leftBehind + 30));
    second.Stop();

    ExpectEveryRecordLoggedOnce(files);
    std::cout << "records: " << RecordsIn(ServerLog()).size() << " in the servers' log ("
              << second.CountLines("record ") - 30 << " collected from the dead server's block), "
              << RecordsIn(EmitterLog()).size() << " in the emitters' log\n";
    std::size_t laterInServerLog = 0;
    for (const std::string &record : RecordsIn(ServerLog()))
        laterInServerLog += record.find("later") != std::string::npos;
    EXPECT_EQ(laterInServerLog, 30u);
}

// Eight programs report 2,000 records each at the same moment: the block of
// 78 items fills far faster than one server frees it, yet each record ends
// up once, and nearly all of them in the server's log.
TEST_F(OrdinaryMachineTest, EightEmittersInABurstHaveEveryRecordLoggedOnce)
{
    constexpr int kEmitters = 8;
    constexpr std::size_t kEach = 2000;
    std::vector<PeerProcess *> emitters;
    std::vector<std::string> files;
    for (int i = 0; i < kEmitters; ++i) {
        files.push_back("burst" + std::to_string(i) + ".sent");
        emitters.push_back(&StartEmitter(files.back()));
    }
    PeerProcess &server = StartServer();
    for (PeerProcess *emitter : emitters)
        ASSERT_EQ(WaitForStatus(*emitter, "linked 1", 15000), "linked 1 handle 1");

    for (int i = 0; i < kEmitters; ++i)
        emitters[static_cast<std::size_t>(i)]->Write("send " + std::to_string(kEach) + " burst" + std::to_string(i));
    for (PeerProcess *emitter : emitters)
        ASSERT_NE(emitter->WaitForLine("sent ", 120000), "");
    // The server's lines may be dropped while nobody reads them: its log counts.
    const std::uintmax_t expected = (kEmitters * kEach - RecordsIn(EmitterLog()).size()) * sizeof(TPError);
    QElapsedTimer clock;
    clock.start();
    const auto logged = [this] {
        std::error_code none;
        const std::uintmax_t size = fs::file_size(ServerLog(), none);
        return none ? 0 : size;
    };
    while (logged() < expected && clock.elapsed() < 120000)
        QThread::msleep(20);
    server.Stop();

    ExpectEveryRecordLoggedOnce(files);
    const std::size_t throughLink = RecordsIn(ServerLog()).size();
    // How many go through the link depends on how much of the machine the
    // server gets: BM_BurstOfEightEmitters measures it; here it is told.
    std::cout << "burst: " << throughLink << " of " << kEmitters * kEach << " records through the link\n";
}

// Another user may create names in /dev/shm and /tmp; the server's block and
// queues live in the user's private runtime folder, so it starts all the same.
TEST_F(OrdinaryMachineTest, NamesPlantedByAnotherUserDoNotStopTheServer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::string planted = "/dev/shm/convtaux-" + std::to_string(::geteuid()) + "-MSG_SERV.EXE" + suffix_;
    const int fd = ::open(planted.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    ::close(fd);
    PeerProcess &emitter = StartEmitter("emitter.sent");
    PeerProcess &server = StartServer();
    EXPECT_EQ(WaitForStatus(emitter, "linked 1"), "linked 1 handle 1");
    emitter.Write("send 3 planted");
    EXPECT_TRUE(server.WaitForLines("record ", 3));
    ::unlink(planted.c_str());
}

} // namespace
} // namespace convtaux
