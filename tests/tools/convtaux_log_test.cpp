/*
 * Tests the listing formatters directly on hand-built records, then the convtaux-log program as a
 * child process on logs the library writes. The LibraryLog fixture writes two records through the
 * library's dispatch. RunTool runs the tool to completion with its output captured in files.
 * RunningTool keeps the tool's standard output on a pipe, so the tests can read it while the tool
 * still runs; this covers FIFOs, standard input and endless input. Byte offsets assume 720-byte
 * records: one record is 720 bytes, and 300000 records are 216 MB.
 */
#include "diagnostics/log_listing.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "tests/support/scoped_temp_folder.h"
#include "tools/log/log_messages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace convtaux {
namespace {

namespace fs = std::filesystem;

// Sets every field directly instead of going through the dispatch, so a test can choose each
// value, including empty strings and raw bytes.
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
    // Each column is padded to its widest value plus two spaces, and numbers are right-aligned
    // ("3" under "10"). An empty error text ends the line after the sub-code.
    const std::vector<TPError> records = {
        Record("convtaux", "U_TaskL", "TCTaskList", "\\_FInitFail", 3, 1, ""),
        Record("convtaux", "U_TaskL", "", "\\FInit", 8, 2, "VGTask := TCTaskList.Create"),
        Record("caf\xE9", "U_BUFFER", "TOBuffer", "", 10, 11, "\x80 esc\x1B[31m"),
        Record("convtaux", "U_TaskL", "", "", 2, 0, "texte \\x1B[31m"),
    };
    // A backslash is doubled, so an ESC byte and the text "\x1B" differ.
    const std::vector<std::string> expected = {
        "0  convtaux  U_TaskL   TCTaskList  \\\\_FInitFail   3   1",
        "1  convtaux  U_TaskL               \\\\FInit        8   2  VGTask := TCTaskList.Create",
        "2  café      U_BUFFER  TOBuffer                  10  11  € esc\\x1B[31m",
        "3  convtaux  U_TaskL                              2   0  texte \\\\x1B[31m",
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
    // Only the length byte counts: a length of 10 cuts "\PListTask\_PListTask" to its first 10
    // characters, "\PListTask".
    rec.CallPath.length = 10;
    EXPECT_NE(FormatJsonRecord(0, rec).find("\"CallPath\":\"\\\\PListTask\","), std::string::npos);
    // A length beyond the 100-byte capacity is not trusted silently: RecordAnomalies names it.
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

// Unlike a shell command, fork and execv pass each argument as it is, so names such as "-" or
// "--json" need no quoting. Standard input is inherited, and exit code 127 marks a failed exec.
// Both capture files are removed after they are read.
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

// getline drops each '\n', and a trailing newline does not add an empty last line.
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
    // Two records go to convtaux.LOG: code 3 with sub-code 1 and an empty text under _FInitFail,
    // then code 2 with a text under FInit.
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
                                  "0  convtaux  U_TaskL  TCTaskList  \\\\_FInitFail  3  1",
                                  "1  convtaux  U_TaskL  TCTaskList  \\\\FInit       2  0  liste cassée",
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
    // This keeps record 0 whole plus the first 300 bytes of record 1. Record 0 is still listed,
    // and the torn tail is then reported with exit status 1.
    fs::resize_file("convtaux.LOG", 720 + 300);
    const ToolRun run = RunTool({"convtaux.LOG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).size(), 1u);
    EXPECT_EQ(run.err, log_messages::ErrorLine(
                           log_messages::About("convtaux.LOG", log_messages::IncompleteRecord(720, 300, 720))));
}

TEST_F(LibraryLog, CorruptLengthIsShownCutAndReported)
{
    {
        std::fstream f("convtaux.LOG", std::ios::in | std::ios::out | std::ios::binary);
        // Byte 214 of record 1 is overwritten. The record is still listed (2 lines), but the run
        // exits 1 and names the length.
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
    // A zero-byte log holds zero records, which is not an error.
    std::ofstream("empty.LOG").close();
    const ToolRun run = RunTool({"empty.LOG"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(LibraryLog, UnreadableInputsExitWithTwo)
{
    // A folder named like a log must fail with its own message, not a read error. Below, no file,
    // an unknown option and two files each give usage with status 2.
    fs::create_directory("folder.LOG");
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"missing.LOG"}, log_messages::ErrorLine(log_messages::CannotRead("missing.LOG", "No such file or directory"))},
        {{"folder.LOG"}, log_messages::ErrorLine(log_messages::CannotRead("folder.LOG", "is a folder"))},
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

// ---- streaming, standard input, FIFOs -------------------------------------------

// The program running with its standard output on a pipe of ours.
class RunningTool {
public:
    RunningTool(const std::vector<std::string> &args, int input = -1)
    {
        int out[2];
        // If the pipe cannot be made, pid_ and out_ stay -1, and the destructor has nothing to
        // kill or close.
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // Without `input`, the tool inherits this process's standard input. Standard error is
            // always inherited.
            if (input >= 0)
                ::dup2(input, STDIN_FILENO);
            std::vector<char *> argv{const_cast<char *>(CONVTAUX_LOG_TOOL)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(CONVTAUX_LOG_TOOL, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The write end was closed above, so a read here returns 0 once the tool exits, instead of
        // blocking on our own copy.
        out_ = out[0];
    }
    // A tool still running is killed and reaped, so a failed test leaves no process behind.
    ~RunningTool()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0)
            ::close(out_);
    }
    RunningTool(const RunningTool &) = delete;
    RunningTool &operator=(const RunningTool &) = delete;

    pid_t pid() const { return pid_; }

    // Reads output until `lines` lines have come, or the output ends, or
    // `seconds` have passed; returns what was read.
    std::string ReadLines(std::size_t lines, int seconds = 60)
    {
        std::string text;
        std::size_t seen = 0;
        char buffer[65536];
        while (seen < lines) {
            struct pollfd p {out_, POLLIN, 0};
            if (::poll(&p, 1, seconds * 1000) <= 0)
                break;
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            seen += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
            if (text.size() < (1u << 20))
                text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    // The exit status, -1 when it was killed or did not end within a minute.
    int Wait()
    {
        int status = 0;
        // 600 non-blocking checks 100 ms apart make the one-minute limit. pid_ becomes -1 only
        // once the process is reaped, so the destructor still kills a process that timed out here.
        for (int tries = 0; tries < 600; ++tries) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(100000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST_F(LibraryLog, StandardInputAndTheEndOfOptions)
{
    // Files named "-" and "--json" exist, so the tests below show that "-" still means standard
    // input and "--json" is an option unless it follows "--".
    fs::copy_file("convtaux.LOG", "-");
    fs::copy_file("convtaux.LOG", "--json");
    const int input = ::open("convtaux.LOG", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    RunningTool fromInput({"-"}, input);
    ::close(input);
    // Only two lines come, so this returns at end of output rather than after 99 lines.
    const std::string listed = fromInput.ReadLines(99);
    EXPECT_EQ(fromInput.Wait(), 0);
    EXPECT_EQ(Lines(listed).size(), 2u);
    EXPECT_NE(listed.find("liste cassée"), std::string::npos);

    // After "--" a name that looks like an option is a file.
    const ToolRun named = RunTool({"--json", "--", "--json"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(Lines(named.out).size(), 2u);
    // The leading --json still applies, so the first line is the JSON of record 0.
    EXPECT_EQ(named.out.rfind("{\"index\":0,", 0), 0u);
    const ToolRun dotted = RunTool({"./-"});
    EXPECT_EQ(dotted.status, 0) << dotted.err;
    EXPECT_EQ(Lines(dotted.out).size(), 2u);
}

TEST_F(LibraryLog, VersionAndHelp)
{
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("convtaux-log ", 0), 0u);
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: convtaux-log"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

TEST_F(LibraryLog, AFifoWithoutAWriterDoesNotHang)
{
    ASSERT_EQ(::mkfifo("pipe.LOG", 0600), 0);
    RunningTool tool({"pipe.LOG"});
    // Opening a FIFO that has no writer must not block forever: the tool sees it as an empty log,
    // and ReadLines gets end of output at once.
    EXPECT_EQ(tool.ReadLines(1, 60), "");
    EXPECT_EQ(tool.Wait(), 0);   // an empty log, not a hang
}

TEST_F(LibraryLog, RecordsArePrintedAsTheyAreRead)
{
    ASSERT_EQ(::mkfifo("pipe.LOG", 0600), 0);
    const std::string bytes = Slurp("convtaux.LOG");
    // The writer is there before the tool starts (opened read-write, which
    // waits for no reader): the tool never meets the FIFO without a writer,
    // which would read as empty.
    const int writer = ::open("pipe.LOG", O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    RunningTool tool({"pipe.LOG"});
    // The first record, then the writer keeps the FIFO open: the record is
    // listed without waiting for the end of the input.
    ASSERT_EQ(::write(writer, bytes.data(), 720), 720);
    // Only one record has been written, and the writer is still open, so this line can only come
    // from reading record by record.
    EXPECT_NE(tool.ReadLines(1, 60).find("\\\\_FInitFail"), std::string::npos);
    ASSERT_EQ(::write(writer, bytes.data() + 720, 720), 720);
    EXPECT_NE(tool.ReadLines(1, 60).find("liste cassée"), std::string::npos);
    ::close(writer);
    EXPECT_EQ(tool.Wait(), 0);
}

TEST(ConvtauxLog, AnEndlessInputIsListedInConstantMemory)
{
    if (!fs::exists("/dev/zero"))
        GTEST_SKIP() << "no /dev/zero";
    RunningTool tool({"/dev/zero"});
    // 300000 records of 720 bytes each: 300000 × 720 = 216,000,000 bytes.
    constexpr std::size_t kRecords = 300000;   // 216 MB read
    const std::string start = tool.ReadLines(kRecords, 120);
    EXPECT_EQ(start.rfind("  0          0  0\n  1          0  0\n", 0), 0u) << start.substr(0, 40);

    // The tool is still running here. VmHWM is its peak resident size in KiB, and the limit of 64
    // MiB is far below the 216 MB already read.
    std::ifstream status("/proc/" + std::to_string(tool.pid()) + "/status");
    std::size_t peakKiB = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peakKiB = std::stoul(line.substr(6));
    ASSERT_GT(peakKiB, 0u);
    EXPECT_LT(peakKiB, 64u * 1024) << "peak resident memory in KiB";
}

} // namespace
} // namespace convtaux
