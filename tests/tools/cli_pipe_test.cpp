// A program that talks to convtaux-cli one line at a time through pipes must
// get each answer before it sends the next line.
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tools/cli/french_messages.h"

extern char **environ;

namespace convtaux {
namespace {

// Reads until a line feed arrives, waiting at most `milliseconds` in all.
std::string ReadAnswer(int descriptor, int milliseconds)
{
    std::string answer;
    while (answer.empty() || answer.back() != '\n') {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) <= 0)
            break;
        char buffer[256];
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got <= 0)
            break;
        answer.append(buffer, std::size_t(got));
    }
    return answer;
}

TEST(CliPipe, AnswersEachLineAtOnce)
{
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe2(toChild, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    char program[] = CONVTAUX_CLI_PATH;
    char *argv[] = {program, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);

    // The pipe stays open between the lines: an answer that waited for more
    // input, or for the end of it, would never come.
    const std::string lines[] = {"100000 FRF\n", "1 EUR FRF\n", "-2.5 EUR\n"};
    const std::string answers[] = {"15244.90\n", "6.56\n", "-2.50\n"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(write(toChild[1], lines[i].data(), lines[i].size()), ssize_t(lines[i].size()));
        EXPECT_EQ(ReadAnswer(fromChild[0], 10000), answers[i]) << "line " << i + 1;
    }

    close(toChild[1]);
    EXPECT_EQ(ReadAnswer(fromChild[0], 10000), "");
    close(fromChild[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A full disk as standard output: the answer is lost, and the program says
// so instead of exiting with 0.
TEST(CliPipe, FailedWriteIsReported)
{
    int fromChild[2];
    ASSERT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    char program[] = CONVTAUX_CLI_PATH;
    char amount[] = "1", code[] = "FRF";
    char *argv[] = {program, amount, code, nullptr};
    char locale[] = "LC_ALL=C";
    char *envp[] = {locale, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fromChild[1]);
    EXPECT_EQ(ReadAnswer(fromChild[0], 10000),
              cli::UnwritableOutput(cli::SystemErrorText(ENOSPC)));
    close(fromChild[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
} // namespace convtaux
