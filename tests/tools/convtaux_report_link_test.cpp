// convtaux-report and the message server of this build in processes of their
// own, on this machine as it is (no PID namespace) with 200 more idle
// processes of the user, on a private session bus that cannot start the
// server (on one that can, a waiting report has the bus start it: see
// report_starts_server_test.sh): a report started before the server links
// to it.
//
// Every report's text is its own, so each record can be counted: it must be
// once in MSG_SERV.LOG or once in convtaux-report.LOG, never in both, never
// missing, and where the report's one line on standard error says.
#include "diagnostics/log_reader.h"
#include "tests/messaging/peer_process.h"
#include "tests/support/idle_crowd.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "platform/posix/thread_messages.h"
#include "tools/report/report_messages.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using testing::PeerProcess;

namespace messages = convtaux::report::messages;
const std::string kSentLine = messages::ErrorLine(messages::kSentToServer);
// The start of the line that says the record went to the report's own log.
const std::string kOwnLogLine = [] {
    const std::string line = messages::ErrorLine(messages::WrittenToLog("convtaux-report.LOG", ""));
    return line.substr(0, line.size() - 1);
}();

class ReportLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tools_convtaux_report_link_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        const int wanted = qEnvironmentVariableIsSet("CONVTAUX_CROWD")
                               ? qEnvironmentVariableIntValue("CONVTAUX_CROWD")
                               : 200;
        crowd_ = std::make_unique<test::IdleCrowd>(wanted);
    }
    static void TearDownTestSuite() { crowd_.reset(); }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a private session bus";
        const fs::path runtime = folder_.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        runtime_ = std::make_unique<test::ScopedEnv>("XDG_RUNTIME_DIR", runtime.string());
    }
    void TearDown() override
    {
        for (auto &report : reports_) {
            report.process->kill();
            report.process->waitForFinished(3000);
        }
        if (server_)
            server_->Stop();
    }

    struct Report {
        std::string text;
        std::unique_ptr<QProcess> process;
        std::string errors;   // its standard error, once finished
        int status = -1;
    };

    // Starts a report of a text of its own ("rapport-N") that waits up to
    // `waitMs` for the server.  With `untilListening`, returns once its
    // message queue exists, so that a server's announcement reaches it.
    Report &StartReport(int waitMs, bool untilListening = false)
    {
        Report report;
        report.text = "rapport-" + std::to_string(reports_.size());
        report.process = std::make_unique<QProcess>();
        report.process->setWorkingDirectory(QString::fromStdString(folder_.path().string()));
        report.process->start(CONVTAUX_REPORT_TOOL, {"--wait", QString::number(waitMs), "--code", "8",
                                                     QString::fromStdString(report.text)});
        EXPECT_TRUE(report.process->waitForStarted(5000));
        if (untilListening) {
            const auto queue =
                platform::ThreadQueuePath(static_cast<platform::ThreadId>(report.process->processId()));
            for (int waited = 0; queue && !fs::exists(*queue) && waited < 10000; waited += 10)
                QThread::msleep(10);
            EXPECT_TRUE(queue && fs::exists(*queue)) << "the report's message queue did not appear";
        }
        reports_.push_back(std::move(report));
        return reports_.back();
    }

    static void Finish(Report &report)
    {
        if (report.status >= 0 || report.process->state() == QProcess::NotRunning) {
            if (report.status < 0)
                Collect(report);
            return;
        }
        EXPECT_TRUE(report.process->waitForFinished(60000)) << report.text;
        Collect(report);
    }
    static void Collect(Report &report)
    {
        report.status = report.process->exitStatus() == QProcess::NormalExit ? report.process->exitCode() : 99;
        report.errors = report.process->readAllStandardError().toStdString();
    }
    void FinishAll()
    {
        for (Report &report : reports_)
            Finish(report);
    }

    // The message server as an operator starts it: MSG_SERV.LOG in its folder.
    void StartServer()
    {
        server_ = std::make_unique<PeerProcess>(CONVTAUX_MSG_SERV, QStringList{},
                                                QString::fromStdString(folder_.path().string()),
                                                PeerProcess::StopBy::Terminate);
        ASSERT_TRUE(server_->Started());
        ASSERT_NE(server_->WaitForLine("ready handle ", 15000), "");
    }

    // How often each text is in `log`; its read must succeed, without torn tail.
    std::map<std::string, int> TextsIn(const std::string &log) const
    {
        std::map<std::string, int> counts;
        const fs::path path = folder_.path() / log;
        if (!fs::exists(path))
            return counts;
        const LogContents contents = ReadLogFile(path.string());
        EXPECT_EQ(contents.error, "") << log;
        EXPECT_EQ(contents.tailBytes, 0u) << log;
        for (const TPError &rec : contents.records) {
            EXPECT_EQ(rec.ExeName.View(), "convtaux-report") << log;
            ++counts[std::string(rec.ErrText.View())];
        }
        return counts;
    }

    // Every report exited 0 and its record is exactly once in the server's
    // log or its own, where its line on standard error says.  Returns how
    // many reached the server.
    std::size_t ExpectEveryRecordOnce()
    {
        FinishAll();
        const std::map<std::string, int> server = TextsIn("MSG_SERV.LOG");
        const std::map<std::string, int> own = TextsIn("convtaux-report.LOG");
        std::size_t toServer = 0;
        for (const Report &report : reports_) {
            SCOPED_TRACE(report.text + ": " + report.errors);
            EXPECT_EQ(report.status, 0);
            const int inServer = server.contains(report.text) ? server.at(report.text) : 0;
            const int inOwn = own.contains(report.text) ? own.at(report.text) : 0;
            EXPECT_EQ(inServer + inOwn, 1) << "lost or doubled";
            if (report.errors == kSentLine) {
                EXPECT_EQ(inServer, 1);
                ++toServer;
            } else {
                EXPECT_EQ(report.errors.rfind(kOwnLogLine, 0), 0u);
                EXPECT_EQ(report.errors.find('\n'), report.errors.size() - 1);
                EXPECT_EQ(inOwn, 1);
            }
        }
        std::size_t records = 0;
        for (const auto &[text, count] : server)
            records += static_cast<std::size_t>(count);
        for (const auto &[text, count] : own)
            records += static_cast<std::size_t>(count);
        EXPECT_EQ(records, reports_.size()) << "records that no report sent";
        return toServer;
    }

    static std::unique_ptr<test::IdleCrowd> crowd_;
    test::TempFolder folder_;
    std::unique_ptr<test::ScopedEnv> runtime_;
    std::vector<Report> reports_;
    std::unique_ptr<PeerProcess> server_;
};

std::unique_ptr<test::IdleCrowd> ReportLinkTest::crowd_;

TEST_F(ReportLinkTest, RunsAmongTheUsersProcesses)
{
    EXPECT_GE(crowd_->Size(), 200u);
}

// Started before the server (on a bus without activation they find no
// server object at first) and after it: every record reaches the server.
TEST_F(ReportLinkTest, ReportsStartedBeforeAndAfterTheServerDeliverToIt)
{
    for (int i = 0; i < 3; ++i)
        StartReport(30000, /*untilListening=*/true);
    StartServer();
    for (int i = 0; i < 3; ++i)
        StartReport(30000);
    FinishAll();
    ASSERT_TRUE(server_->WaitForLines("record ", reports_.size()));
    server_->Stop();

    EXPECT_EQ(ExpectEveryRecordOnce(), reports_.size());
    EXPECT_FALSE(fs::exists(folder_.path() / "convtaux-report.LOG"));
}

// The server killed with SIGKILL while 50 reports run, five at a time (the
// ones started after it wait half a second, then write to their own log); then
// reports while no server runs; then a new server, which collects what the
// dead one left and takes the later reports.  No record is lost or doubled.
TEST_F(ReportLinkTest, KilledAndRestartedServerLosesAndDoublesNoRecord)
{
    StartServer();
    constexpr int kBatches = 10;
    constexpr int kConcurrent = 5;
    for (int batch = 0; batch < kBatches; ++batch) {
        const std::size_t first = reports_.size();
        std::size_t delivered = 0;
        for (const Report &report : reports_)
            delivered += report.errors == kSentLine;
        for (int i = 0; i < kConcurrent; ++i)
            StartReport(500);
        // Killed once the first record of this batch is in, the others on their way.
        if (batch == kBatches / 2) {
            EXPECT_TRUE(server_->WaitForLines("record ", delivered + 1, 30000));
            server_->Signal(SIGKILL);
        }
        for (std::size_t i = first; i < reports_.size(); ++i)
            Finish(reports_[i]);
    }
    server_->Stop();   // reaps the killed server

    // No server at all: to the reports' own log file.
    const std::size_t alone = reports_.size();
    for (int i = 0; i < 3; ++i)
        Finish(StartReport(0));
    for (std::size_t i = alone; i < reports_.size(); ++i)
        EXPECT_EQ(reports_[i].errors.rfind(kOwnLogLine, 0), 0u) << reports_[i].errors;

    StartServer();
    const std::size_t later = reports_.size();
    for (int i = 0; i < 5; ++i)
        StartReport(30000);
    for (std::size_t i = later; i < reports_.size(); ++i) {
        Finish(reports_[i]);
        EXPECT_EQ(reports_[i].errors, kSentLine);
    }
    server_->Stop();

    const std::size_t toServer = ExpectEveryRecordOnce();
    std::cout << "records: " << toServer << " of " << reports_.size() << " in MSG_SERV.LOG, "
              << reports_.size() - toServer << " in convtaux-report.LOG\n";
}

// A report that takes the announcement of a server killed meanwhile: it
// asks no other server to start in the dead one's place (on a bus that can
// activate one, that one would hold the server's bus name and its block, and
// keep records in a log of its own folder), so the server the operator
// starts next takes the name and collects the later reports.
TEST_F(ReportLinkTest, AnnouncementOfAKilledServerStartsNoOtherServer)
{
    Report &stale = StartReport(1000, /*untilListening=*/true);
    ::kill(static_cast<pid_t>(stale.process->processId()), SIGSTOP);
    StartServer();   // its announcement waits in the stopped report's queue
    server_->Signal(SIGKILL);
    server_->Stop();
    ::kill(static_cast<pid_t>(stale.process->processId()), SIGCONT);
    Finish(stale);
    EXPECT_EQ(stale.errors.rfind(kOwnLogLine, 0), 0u) << stale.errors;

    StartServer();
    Finish(StartReport(30000));
    EXPECT_EQ(reports_.back().errors, kSentLine);
    server_->Stop();
    ExpectEveryRecordOnce();
}

} // namespace
} // namespace convtaux
