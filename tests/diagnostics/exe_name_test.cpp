// The record's ExeName and log file of a program whose file is replaced or
// removed while it runs, as an update of the program does.
#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace convtaux {
namespace {

namespace fs = std::filesystem;

// Starts `program` in the current folder, lets `meanwhile` run, then tells
// the program to report; returns what it printed.
template <class Meanwhile>
std::string ReportAfter(const fs::path &program, Meanwhile meanwhile)
{
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(input[1]);
        ::close(output[0]);
        ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    std::string printed;
    char buffer[256];
    while (printed.find("ready\n") == std::string::npos) {   // running from its file now
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    printed.erase(0, printed.find('\n') + 1);
    meanwhile();
    [[maybe_unused]] auto n = ::write(input[1], "\n", 1);
    ::close(input[1]);
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    ::waitpid(pid, nullptr, 0);
    if (!printed.empty() && printed.back() == '\n')
        printed.pop_back();
    return printed;
}

struct ReplaceRow {
    std::string fileName;
    bool replaced;          // the file is replaced during the run
    std::string expected;   // ExeName, and the log file gets its name from it
};

class ReplacedProgram : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplacedProgram, KeepsItsOwnName)
{
    testing::ScopedTempFolder dir;
    const ReplaceRow &row = GetParam();
    const fs::path program = dir.path() / row.fileName;
    fs::copy_file(CONVTAUX_REPORT_ONCE_HELPER, program);
    const std::string printed = ReportAfter(program, [&] {
        if (row.replaced) {
            fs::copy_file(CONVTAUX_REPORT_ONCE_HELPER, dir.path() / "update.tmp");
            fs::rename(dir.path() / "update.tmp", program);
        }
    });
    EXPECT_EQ(printed, row.expected);
    EXPECT_EQ(fs::file_size(dir.path() / (row.expected + ".LOG")), 720u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacedProgram,
    ::testing::Values(ReplaceRow{"prog", true, "prog"},
                      // a name that really ends so, left in place, is kept
                      ReplaceRow{"odd (deleted)", false, "odd (deleted)"},
                      // the same name, replaced: the kernel's mark comes on top
                      ReplaceRow{"odd (deleted)", true, "odd (deleted)"}));

TEST(RemovedProgram, KeepsItsOwnName)
{
    testing::ScopedTempFolder dir;
    const fs::path program = dir.path() / "gone";
    fs::copy_file(CONVTAUX_REPORT_ONCE_HELPER, program);
    EXPECT_EQ(ReportAfter(program, [&] { fs::remove(program); }), "gone");
    EXPECT_EQ(fs::file_size(dir.path() / "gone.LOG"), 720u);
}

} // namespace
} // namespace convtaux
