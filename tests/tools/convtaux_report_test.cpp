// convtaux-report: its command line, and the record's way to the log file when
// no message server links.  Runs on an ordinary machine; ctest runs it once
// without a session bus and once on a private bus where no server exists.
#include <convtaux/status_record_codec.h>
#include "tests/support/temp_folder.h"
#include "tools/report/report_arguments.h"
#include "tools/report/report_messages.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;
using report::ParseReportArguments;
using report::ReportOptions;
namespace messages = report::messages;

// The start of the line that says the record went to the report's own log.
std::string OwnLogLineStart()
{
    const std::string line = messages::ErrorLine(messages::WrittenToLog("convtaux-report.LOG", ""));
    return line.substr(0, line.size() - 1);
}

tools::ArgumentsResult<ReportOptions> Parse(std::vector<std::string_view> args)
{
    return ParseReportArguments(std::span<const std::string_view>(args));
}

// The options read from `args`; a failure of the test when they are refused.
ReportOptions Accepted(std::vector<std::string_view> args)
{
    auto read = Parse(std::move(args));
    if (!read) {
        ADD_FAILURE() << "refused: " << read.refusal().message;
        return {};
    }
    return *read;
}

// ---- the command line -----------------------------------------------------------

TEST(ReportArguments, OptionsAndText)
{
    const ReportOptions plain = Accepted({"--code", "8", "--sub-code=2", "sauvegarde", "ratée"});
    EXPECT_EQ(plain.action, ReportOptions::Action::Report);
    EXPECT_EQ(plain.code, 8);
    EXPECT_EQ(plain.subCode, 2);
    EXPECT_EQ(plain.waitMs, 1000);
    EXPECT_EQ(plain.text, "sauvegarde ratée");

    const ReportOptions ended = Accepted({"--wait=0", "texte", "--", "--code", "-", "x"});
    EXPECT_EQ(ended.waitMs, 0);
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(ended.text, "texte --code - x");

    const ReportOptions limits = Accepted({"--code", "255", "--sub-code", "65535", "--wait", "3600000"});
    EXPECT_EQ(limits.code, 255);
    EXPECT_EQ(limits.subCode, 65535);
    EXPECT_EQ(limits.waitMs, 3600000);
    EXPECT_EQ(limits.text, "");

}

TEST(ReportArguments, BadCommandLines)
{
    const std::vector<std::vector<std::string_view>> rows = {
        {"--code", "256"},      {"--code", "-1"},       {"--code", "+3"},   {"--code", "3x"},
        {"--code", ""},         {"--code"},             {"--sub-code", "65536"},
        {"--wait", "3600001"},  {"--wait", "1e3"},      {"--wait", " 5"},   {"--bogus"},
        {"-c", "3"},            {"--code=", "3"},       {"--waiting", "3"},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(Parse(row)) << testing::PrintToString(row);
}

// Where the argument library's own habits would read a command line
// otherwise: empty words, "-" and everything after "--" are text; a value
// is the next argument whatever it is; each given value is checked; the
// first fault is the one named.
TEST(ReportArguments, WordsValuesAndTheFaultNamed)
{
    const ReportOptions words = Accepted({"a", "", "--code", "3", "-", "--code", "7", "b", "--", "--", "-5"});
    EXPECT_EQ(words.code, 7);
    EXPECT_EQ(words.text, "a  - b -- -5");

    const std::vector<std::pair<std::vector<std::string_view>, std::string>> faults = {
        {{"--code", "--wait"}, messages::NotANumber("--code", 255, "--wait")},
        {{"--code", "300", "--code", "7"}, messages::NotANumber("--code", 255, "300")},
        {{"--code=", "3"}, messages::NotANumber("--code", 255, "")},
        {{"--bogus", "--code"}, messages::UnknownOption("--bogus")},
        {{"a", "-5"}, messages::UnknownOption("-5")},
        {{"x", "--wait"}, messages::NeedsValue("--wait")},
    };
    for (const auto &[args, message] : faults) {
        const auto read = Parse(args);
        ASSERT_FALSE(read) << "no fault found in " << testing::PrintToString(args);
        EXPECT_EQ(read.refusal().message, message);
    }
}

TEST(ReportArguments, HelpAndVersionWinOverWhatFollows)
{
    EXPECT_EQ(Accepted({"--help", "--bogus"}).action, ReportOptions::Action::Help);
    EXPECT_EQ(Accepted({"--code", "3", "--version", "--code", "999"}).action, ReportOptions::Action::Version);
    EXPECT_EQ(Accepted({"--", "--help"}).text, "--help");
}

// ---- the program --------------------------------------------------------------

struct ReportRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ReportProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tools_convtaux_report_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Runs the program in the test's folder, with a private runtime folder;
    // `withBus` false takes the session bus away.
    ReportRun RunReport(const QStringList &args, bool withBus = true, bool asOtherUser = false)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.string()));
        if (!withBus)
            environment.remove("DBUS_SESSION_BUS_ADDRESS");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(folder_.path().string()));
        if (asOtherUser) {
            process.setChildProcessModifier([] {
                if (::geteuid() == 0
                    && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                    ::_exit(90);
            });
        }
        process.start(CONVTAUX_REPORT_TOOL, args);
        ReportRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    std::vector<TPError> LogRecords() const
    {
        const std::string bytes = test::ReadBytes(folder_.path() / "convtaux-report.LOG");
        std::vector<TPError> records;
        for (std::size_t at = 0; at + kStatusRecordSize <= bytes.size(); at += kStatusRecordSize)
            records.push_back(DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize>(
                reinterpret_cast<const unsigned char *>(bytes.data() + at), kStatusRecordSize)));
        EXPECT_EQ(bytes.size() % kStatusRecordSize, 0u);
        return records;
    }

    test::TempFolder folder_;
    fs::path runtime_ = [this] {
        const fs::path path = folder_.path() / "runtime";
        fs::create_directory(path);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
        return path;
    }();
};

TEST_F(ReportProgram, HelpVersionAndUsageErrors)
{
    const ReportRun help = RunReport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: convtaux-report", 0), 0u);
    const ReportRun version = RunReport({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("convtaux-report ", 0), 0u);

    for (const QStringList &args : {QStringList{"--code", "300", "x"}, QStringList{"--wait"},
                                    QStringList{"--bogus"}}) {
        const ReportRun bad = RunReport(args);
        EXPECT_EQ(bad.status, 2) << args.join(' ').toStdString();
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err.rfind("convtaux-report: ", 0), 0u) << bad.err;
        EXPECT_NE(bad.err.find("usage: convtaux-report"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(folder_.path() / "convtaux-report.LOG"));
}

class ReportWithoutReceiver : public ReportProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportWithoutReceiver, TheRecordGoesToTheLogFile)
{
    const bool withBus = GetParam();
    // Only on the private bus that ctest starts: a user's own bus may well
    // have a message server to link with.
    if (withBus && qEnvironmentVariableIsEmpty("CONVTAUX_TEST_PRIVATE_BUS"))
        GTEST_SKIP() << "runs on a private session bus only (see tests/tools/CMakeLists.txt)";
    const std::string longText(150, 'x');
    const ReportRun first = RunReport({"--code", "8", "--sub-code", "513", "--wait", "300", "sauvegarde", "ratée"}, withBus);
    const ReportRun second = RunReport({"--wait=0", "--", "--note", QString::fromStdString(longText)}, withBus);

    for (const ReportRun &run : {first, second}) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        // One line, saying where the record went.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.err.rfind(OwnLogLineStart(), 0), 0u) << run.err;
    }
    EXPECT_NE(first.err.find("no message server linked within 300 ms"), std::string::npos) << first.err;

    const std::vector<TPError> records = LogRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Code, 8);
    EXPECT_EQ(records[0].SubCode, 513);
    EXPECT_EQ(records[0].Err2File, 0);
    EXPECT_EQ(records[0].Enabled, 1);
    EXPECT_EQ(records[0].ExeName.View(), "convtaux-report");
    EXPECT_EQ(records[0].ErrText.View(), "sauvegarde rat\xE9" "e");   // Windows-1252
    EXPECT_EQ(records[1].Code, 0);                                      // a success is reported too
    EXPECT_EQ(records[1].ErrText.View(), "--note " + longText.substr(0, 93));   // cut to 100
}

INSTANTIATE_TEST_SUITE_P(Bus, ReportWithoutReceiver, ::testing::Values(false, true),
                         [](const auto &row) { return row.param ? "PrivateBusWithoutServer" : "NoBus"; });

TEST_F(ReportProgram, ARecordThatCannotBeWrittenExitsWithOne)
{
    // A folder the program may not write in: as root, the program runs as
    // user 65534; otherwise the permission bits suffice.
    fs::permissions(folder_.path(), fs::perms(0755));
    fs::permissions(runtime_, fs::perms::all);   // its message queue may live there
    if (::geteuid() != 0)
        fs::permissions(folder_.path(), fs::perms(0555));
    const ReportRun run = RunReport({"--code", "3", "--wait", "0", "perdu"}, /*withBus=*/false, /*asOtherUser=*/true);
    fs::permissions(folder_.path(), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, messages::ErrorLine(messages::NotRecorded("convtaux-report.LOG", "the log file cannot be created")));
    EXPECT_FALSE(fs::exists(folder_.path() / "convtaux-report.LOG"));
}

} // namespace
} // namespace convtaux
