#include "diagnostics/log_listing.h"
#include "diagnostics/log_reader.h"
#include "diagnostics/status_dispatch.h"
#include "diagnostics/status_routines.h"
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;

TPError Record(const std::string &exe, const std::string &module, const std::string &object,
               const std::string &path, std::uint8_t code, std::uint16_t subCode, const std::string &text)
{
    TPError rec{};
    rec.Enabled = 1;
    rec.Err2File = 1;
    rec.ExeName.Assign(exe);
    rec.ModuleName.Assign(module);
    rec.ObjectName.Assign(object);
    rec.CallPath.Assign(path);
    rec.Code = code;
    rec.SubCode = subCode;
    rec.ErrText.Assign(text);
    return rec;
}

TEST(LogListing, AlignedColumns)
{
    const std::vector<TPError> records = {
        Record("convtaux", "U_TaskL", "TCTaskList", "\\_FInitFail", 3, 1, ""),
        Record("convtaux", "U_TaskL", "", "\\FInit", 8, 2, "VGTask := TCTaskList.Create"),
        Record("caf\xE9", "U_BUFFER", "TOBuffer", "", 10, 11, "\x80 esc\x1B[31m"),
    };
    const std::vector<std::string> expected = {
        "0  convtaux  U_TaskL   TCTaskList  \\_FInitFail   3   1",
        "1  convtaux  U_TaskL               \\FInit        8   2  VGTask := TCTaskList.Create",
        "2  café      U_BUFFER  TOBuffer                 10  11  € esc\\x1B[31m",
    };
    EXPECT_EQ(FormatAlignedListing(records), expected);
}

TEST(LogListing, JsonEscapesAndConverts)
{
    const TPError rec = Record("convtaux", "U_TaskL", "TCTaskList", "\\PListTask", 0, 65535,
                               "\"quoted\"\ttab\x01\x81\xE9");
    EXPECT_EQ(FormatJsonRecord(7, rec),
              "{\"index\":7,\"ExeName\":\"convtaux\",\"ModuleName\":\"U_TaskL\","
              "\"ObjectName\":\"TCTaskList\",\"CallPath\":\"\\\\PListTask\",\"Code\":0,"
              "\"SubCode\":65535,\"ErrText\":\"\\\"quoted\\\"\\u0009tab\\u0001\\u0081\xC3\xA9\"}");
}

TEST(LogListing, StringsGoByTheirLengthByte)
{
    TPError rec = Record("convtaux", "U_TaskL", "", "\\PListTask\\_PListTask", 0, 0, "");
    rec.CallPath.length = 10;
    EXPECT_NE(FormatJsonRecord(0, rec).find("\"CallPath\":\"\\\\PListTask\","), std::string::npos);
    rec.ModuleName.length = 200;
    EXPECT_EQ(RecordAnomalies(rec), (std::vector<std::string>{"ModuleName length 200 is over 100"}));
}

// ---- the program --------------------------------------------------------------

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ToolRun RunTool(const std::vector<std::string> &args)
{
    const fs::path out = fs::current_path() / "stdout.txt";
    const fs::path err = fs::current_path() / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, STDOUT_FILENO);
        ::dup2(e, STDERR_FILENO);
        std::vector<char *> argv{const_cast<char *>(CONVTAUX_LOG_TOOL)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CONVTAUX_LOG_TOOL, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return run;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A log written by the library itself: two failures of a task list.
class LibraryLog : public ::testing::Test {
protected:
    LibraryLog()
    {
        TPError module{};
        PInitModuleErr(module, "", "U_TaskL");
        module.ExeName.Assign("convtaux");
        TPError rec{};
        rec.Enabled = 1;
        PInitObjectErr(module, rec, "TCTaskList", 1, "");
        std::uint8_t level = FPushProc(rec, "_FInitFail");
        FSetError(level, rec, 3, "", 1);
        level = FPushProc(rec, "FInit");
        FSetError(level, rec, 2, "liste cass\xE9" "e", 0);
    }
    testing::ScopedTempFolder dir;
};

TEST_F(LibraryLog, ListsEveryRecord)
{
    const ToolRun run = RunTool({"convtaux.LOG"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "0  convtaux  U_TaskL  TCTaskList  \\_FInitFail  3  1",
                                  "1  convtaux  U_TaskL  TCTaskList  \\FInit       2  0  liste cassée",
                              }));
}

TEST_F(LibraryLog, JsonLines)
{
    const ToolRun run = RunTool({"--json", "convtaux.LOG"});
    EXPECT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "{\"index\":1,\"ExeName\":\"convtaux\",\"ModuleName\":\"U_TaskL\","
                        "\"ObjectName\":\"TCTaskList\",\"CallPath\":\"\\\\FInit\",\"Code\":2,"
                        "\"SubCode\":0,\"ErrText\":\"liste cassée\"}");
}

TEST_F(LibraryLog, IncompleteTailIsReportedAfterTheGoodRecords)
{
    fs::resize_file("convtaux.LOG", 720 + 300);
    const ToolRun run = RunTool({"convtaux.LOG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).size(), 1u);
    EXPECT_EQ(run.err, "convtaux-log: convtaux.LOG: incomplete record at byte 720 (300 of 720 bytes), ignored\n");
}

TEST_F(LibraryLog, CorruptLengthIsShownCutAndReported)
{
    {
        std::fstream f("convtaux.LOG", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(720 + 214);
        f.put(static_cast<char>(0xFF)); // ModuleName length of record 1
    }
    const ToolRun run = RunTool({"--json", "convtaux.LOG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).size(), 2u);
    EXPECT_NE(run.err.find("record 1: ModuleName length 255 is over 100"), std::string::npos) << run.err;
}

TEST_F(LibraryLog, EmptyFileListsNothing)
{
    std::ofstream("empty.LOG").close();
    const ToolRun run = RunTool({"empty.LOG"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(LibraryLog, UnreadableInputsExitWithTwo)
{
    fs::create_directory("folder.LOG");
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"missing.LOG"}, "convtaux-log: cannot read missing.LOG: No such file or directory\n"},
        {{"folder.LOG"}, "convtaux-log: cannot read folder.LOG: is a folder\n"},
    };
    for (const auto &[args, message] : rows) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, message);
    }
    for (const auto &args : std::vector<std::vector<std::string>>{{}, {"--bogus", "x"}, {"a", "b"}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: convtaux-log"), std::string::npos);
    }
}

} // namespace
} // namespace convtaux
