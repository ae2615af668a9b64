/*
 * Checks what ParseServerOptions makes of a server command line: the command each line gives or
 * its refusal, the values and defaults it fills in, and the journal mode it picks. Every call puts
 * the program name first, because the parser reads the whole argument list, program included.
 * CommandOf folds a parse into an optional command, so accepted and refused lines sit in one table
 * and compare with one EXPECT_EQ.
 */
#include "tools/msg_serv/server_options.h"

#include <gtest/gtest.h>

#include <optional>

namespace convtaux {
namespace {

// What the server makes of `args` (without the program): its command, or
// nothing when it refuses them.
std::optional<ServerCommand> CommandOf(const QStringList &args)
{
    // The cases leave the program out, so it is added here in front of them.
    const auto read = ParseServerOptions(QStringList{"MSG_SERV.EXE"} + args);
    if (!read) {
        // A refusal has to carry an empty message, since the server prints its usage alone; a
        // refused line with a message still returns nullopt but fails this check.
        EXPECT_EQ(read.refusal().message, "") << "the server shows its usage alone";
        return std::nullopt;
    }
    return read->command;
}

// The expected command for a line the parser must refuse, compared against CommandOf's nullopt.
constexpr std::optional<ServerCommand> kRefused = std::nullopt;

struct Case {
    QStringList args;  // without the program
    std::optional<ServerCommand> command;
};

TEST(ServerOptions, CommandOfEachCommandLine)
{
    // Each row is parsed on its own. {"--items", "1100"} is taken and {"--items", "1101"} refused,
    // so 1100 is the largest count accepted. A repeated --items is refused when its second value
    // is bad, even though the first was good.
    const Case cases[] = {
        {{}, ServerCommand::Run},
        {{"--version"}, ServerCommand::ShowVersion},
        {{"--help"}, ServerCommand::ShowHelp},
        {{"--log", "x.LOG", "--items", "0", "--map-suffix", "s"}, ServerCommand::Run},
        {{"--items", "1100"}, ServerCommand::Run},
        {{"--state-log"}, ServerCommand::Run},
        {{"--items", "5", "--state-log"}, ServerCommand::Run},
        // One place for the log.
        {{"--state-log", "--log", "x.LOG"}, kRefused},
        {{"--log", "x.LOG", "--state-log"}, kRefused},
        // --version and --help alone only: beside others they are unknown options.
        {{"--log", "x.LOG", "--version"}, kRefused},
        {{"--version", "--help"}, kRefused},
        {{"--log"}, kRefused},
        {{"--items", "1101"}, kRefused},
        {{"--items", "-1"}, kRefused},
        {{"--items", "12x"}, kRefused},
        {{"--bogus", "1"}, kRefused},
        {{"log"}, kRefused},
        // A value is the next argument, whatever it is, and never after "=".
        {{"--log", "--items"}, ServerCommand::Run},
        {{"--map-suffix", "--log=x"}, ServerCommand::Run},
        {{"--log=x.LOG"}, kRefused},
        {{"--items=5"}, kRefused},
        {{"--state-log=1"}, kRefused},
        {{"--"}, kRefused},
        {{"--items", "5", "--items", "1101"}, kRefused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandOf(c.args), c.command) << c.args.join(' ').toStdString();
}

TEST(ServerOptions, ValuesAndDefaults)
{
    // Only the program name is given, so every field below keeps the parser's default.
    const auto readDefaults = ParseServerOptions({"MSG_SERV.EXE"});
    ASSERT_TRUE(readDefaults);
    const ServerOptions &defaults = *readDefaults;
    EXPECT_EQ(defaults.command, ServerCommand::Run);
    EXPECT_EQ(defaults.logPath, "");
    EXPECT_EQ(defaults.items, 78);
    EXPECT_EQ(defaults.mapSuffix, "");
    EXPECT_FALSE(defaults.stateLog);

    // Values with spaces and a non-ASCII suffix must come back whole and unchanged. The suffix is
    // compared with the UTF-8 reading of "é 1".
    const auto readGiven =
        ParseServerOptions({"MSG_SERV.EXE", "--map-suffix", "é 1", "--items", "5", "--log", "/tmp/a b.LOG"});
    ASSERT_TRUE(readGiven);
    const ServerOptions &given = *readGiven;
    EXPECT_EQ(given.command, ServerCommand::Run);
    EXPECT_EQ(given.logPath, "/tmp/a b.LOG");
    EXPECT_EQ(given.items, 5);
    EXPECT_EQ(given.mapSuffix, QString::fromUtf8("é 1"));
}

TEST(ServerOptions, JournalModes)
{
    // The mode column matters only for accepted rows; for refused rows it is never read.
    const struct {
        QStringList args;
        std::optional<ServerCommand> command;
        JournalMode mode;
    } cases[] = {
        {{}, ServerCommand::Run, JournalMode::Auto},
        {{"--journal=on"}, ServerCommand::Run, JournalMode::On},
        {{"--journal=off"}, ServerCommand::Run, JournalMode::Off},
        {{"--journal=auto"}, ServerCommand::Run, JournalMode::Auto},
        {{"--journal", "off"}, ServerCommand::Run, JournalMode::Off},
        {{"--journal=on", "--journal=off"}, ServerCommand::Run, JournalMode::Off},   // the last one
        {{"--journal=ON"}, kRefused, JournalMode::Auto},
        {{"--journal=yes"}, kRefused, JournalMode::Auto},
        {{"--journal="}, kRefused, JournalMode::Auto},
        {{"--journal"}, kRefused, JournalMode::Auto},
    };
    for (const auto &c : cases) {
        const QString shown = c.args.join(' ');
        const auto read = ParseServerOptions(QStringList{"MSG_SERV.EXE"} + c.args);
        // A refusal becomes kRefused, so one assertion checks both outcomes. ASSERT ends the test
        // at the first row that differs, before its mode is read.
        ASSERT_EQ(read ? std::optional(read->command) : kRefused, c.command) << shown.toStdString();
        if (read) {
            EXPECT_EQ(read->journal, c.mode) << shown.toStdString();
        }
    }
}

} // namespace
} // namespace convtaux
