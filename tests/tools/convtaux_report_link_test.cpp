// convtaux-report and the message server of this build in processes of their
// own, the report linking to the server's block and delivering its record.
// CTest runs this program in a PID namespace of its own, on a private session
// bus that can activate the server (as the end-to-end tests of the link do).
#include "diagnostics/status_record_codec.h"
#include "platform/shared_memory.h"
#include "platform/thread_messages.h"
#include "tests/messaging/peer_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using testing::PeerProcess;

class ReportLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tools_convtaux_report_link_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        if (::getpid() > 64)
            GTEST_SKIP() << "runs in a PID namespace of its own (see tests/tools/CMakeLists.txt)";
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
            report->kill();
            report->waitForFinished(3000);
        }
        if (server_)
            server_->Stop();
        platform::RemoveSharedMemory("MSG_SERV.EXE" + suffix_);
    }

    // A report that waits long for the server; returns once its message
    // queue exists, so that the server's announcement can reach it.
    QProcess &StartReport(const QStringList &args)
    {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(QString::fromStdString(folder_.path().string()));
        process->start(CONVTAUX_REPORT_TOOL, QStringList{"--wait", "20000"} + args);
        EXPECT_TRUE(process->waitForStarted(5000));
        const auto queue = platform::ThreadQueuePath(static_cast<platform::ThreadId>(process->processId()));
        for (int waited = 0; queue && !fs::exists(*queue) && waited < 10000; waited += 10)
            QThread::msleep(10);
        EXPECT_TRUE(queue && fs::exists(*queue)) << "the report's message queue did not appear";
        reports_.push_back(std::move(process));
        return *reports_.back();
    }

    void StartServer()
    {
        server_ = std::make_unique<PeerProcess>(
            CONVTAUX_MSG_SERV,
            QStringList{"--log", QString::fromStdString(ServerLog().string()), "--map-suffix",
                        QString::fromStdString(suffix_)},
            QString::fromStdString(folder_.path().string()), PeerProcess::StopBy::Terminate);
        ASSERT_TRUE(server_->Started());
        ASSERT_NE(server_->WaitForLine("ready handle "), "");
    }

    static std::string Finish(QProcess &report, int &status)
    {
        EXPECT_TRUE(report.waitForFinished(30000));
        status = report.exitStatus() == QProcess::NormalExit ? report.exitCode() : -1;
        return report.readAllStandardError().toStdString();
    }

    fs::path ServerLog() const { return folder_.path() / "collected.LOG"; }

    std::vector<TPError> ServerRecords() const
    {
        const std::string bytes = test::ReadBytes(ServerLog());
        std::vector<TPError> records;
        for (std::size_t at = 0; at + kStatusRecordSize <= bytes.size(); at += kStatusRecordSize)
            records.push_back(DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize>(
                reinterpret_cast<const unsigned char *>(bytes.data() + at), kStatusRecordSize)));
        return records;
    }

    test::TempFolder folder_;
    std::string suffix_ = "-report-" + std::to_string(::getpid());
    std::unique_ptr<test::ScopedEnv> runtime_;
    std::vector<std::unique_ptr<QProcess>> reports_;
    std::unique_ptr<PeerProcess> server_;
};

TEST_F(ReportLinkTest, ReportsWaitingForTheServerDeliverToIt)
{
    QProcess &first = StartReport({"--code", "8", "--sub-code", "2", "sauvegarde", "ratée"});
    QProcess &second = StartReport({"--code", "3", "deuxième"});
    StartServer();

    int status = -1;
    for (QProcess *report : {&first, &second}) {
        EXPECT_EQ(Finish(*report, status), "convtaux-report: record sent to the message server\n");
        EXPECT_EQ(status, 0);
    }
    ASSERT_TRUE(server_->WaitForLines("record ", 2));
    server_->Stop();

    std::vector<std::string> texts;
    for (const TPError &rec : ServerRecords()) {
        EXPECT_EQ(rec.ExeName.View(), "convtaux-report");
        EXPECT_EQ(rec.Err2File, 0);
        texts.emplace_back(rec.ErrText.View());
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"deuxi\xE8me", "sauvegarde rat\xE9" "e"}));
    EXPECT_FALSE(fs::exists(folder_.path() / "convtaux-report.LOG"));
}

} // namespace
} // namespace convtaux
