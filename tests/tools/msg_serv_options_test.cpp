#include "tools/msg_serv/server_options.h"

#include <gtest/gtest.h>

namespace convtaux {
namespace {

struct Case {
    QStringList args;  // without the program
    ServerCommand command;
};

TEST(ServerOptions, CommandOfEachCommandLine)
{
    const Case cases[] = {
        {{}, ServerCommand::Run},
        {{"--version"}, ServerCommand::ShowVersion},
        {{"--help"}, ServerCommand::ShowHelp},
        {{"--log", "x.LOG", "--items", "0", "--map-suffix", "s"}, ServerCommand::Run},
        {{"--items", "1100"}, ServerCommand::Run},
        {{"--state-log"}, ServerCommand::Run},
        {{"--items", "5", "--state-log"}, ServerCommand::Run},
        // One place for the log.
        {{"--state-log", "--log", "x.LOG"}, ServerCommand::UsageError},
        {{"--log", "x.LOG", "--state-log"}, ServerCommand::UsageError},
        // --version and --help alone only: beside others they are unknown options.
        {{"--log", "x.LOG", "--version"}, ServerCommand::UsageError},
        {{"--version", "--help"}, ServerCommand::UsageError},
        {{"--log"}, ServerCommand::UsageError},
        {{"--items", "1101"}, ServerCommand::UsageError},
        {{"--items", "-1"}, ServerCommand::UsageError},
        {{"--items", "12x"}, ServerCommand::UsageError},
        {{"--bogus", "1"}, ServerCommand::UsageError},
        {{"log"}, ServerCommand::UsageError},
        // A value is the next argument, whatever it is, and never after "=".
        {{"--log", "--items"}, ServerCommand::Run},
        {{"--map-suffix", "--log=x"}, ServerCommand::Run},
        {{"--log=x.LOG"}, ServerCommand::UsageError},
        {{"--items=5"}, ServerCommand::UsageError},
        {{"--state-log=1"}, ServerCommand::UsageError},
        {{"--"}, ServerCommand::UsageError},
        {{"--items", "5", "--items", "1101"}, ServerCommand::UsageError},
    };
    for (const Case &c : cases) {
        ServerOptions options;
        EXPECT_EQ(ParseServerOptions(QStringList{"MSG_SERV.EXE"} + c.args, options), c.command)
            << c.args.join(' ').toStdString();
    }
}

TEST(ServerOptions, ValuesAndDefaults)
{
    ServerOptions defaults;
    ASSERT_EQ(ParseServerOptions({"MSG_SERV.EXE"}, defaults), ServerCommand::Run);
    EXPECT_EQ(defaults.logPath, "");
    EXPECT_EQ(defaults.items, 78);
    EXPECT_EQ(defaults.mapSuffix, "");
    EXPECT_FALSE(defaults.stateLog);

    ServerOptions given;
    ASSERT_EQ(ParseServerOptions({"MSG_SERV.EXE", "--map-suffix", "é 1", "--items", "5", "--log", "/tmp/a b.LOG"},
                                 given),
              ServerCommand::Run);
    EXPECT_EQ(given.logPath, "/tmp/a b.LOG");
    EXPECT_EQ(given.items, 5);
    EXPECT_EQ(given.mapSuffix, QString::fromUtf8("é 1"));
}

TEST(ServerOptions, JournalModes)
{
    const struct {
        QStringList args;
        ServerCommand command;
        JournalMode mode;
    } cases[] = {
        {{}, ServerCommand::Run, JournalMode::Auto},
        {{"--journal=on"}, ServerCommand::Run, JournalMode::On},
        {{"--journal=off"}, ServerCommand::Run, JournalMode::Off},
        {{"--journal=auto"}, ServerCommand::Run, JournalMode::Auto},
        {{"--journal", "off"}, ServerCommand::Run, JournalMode::Off},
        {{"--journal=on", "--journal=off"}, ServerCommand::Run, JournalMode::Off},   // the last one
        {{"--journal=ON"}, ServerCommand::UsageError, JournalMode::Auto},
        {{"--journal=yes"}, ServerCommand::UsageError, JournalMode::Auto},
        {{"--journal="}, ServerCommand::UsageError, JournalMode::Auto},
        {{"--journal"}, ServerCommand::UsageError, JournalMode::Auto},
    };
    for (const auto &c : cases) {
        ServerOptions options;
        const QString shown = c.args.join(' ');
        ASSERT_EQ(ParseServerOptions(QStringList{"MSG_SERV.EXE"} + c.args, options), c.command) << shown.toStdString();
        if (c.command == ServerCommand::Run) {
            EXPECT_EQ(options.journal, c.mode) << shown.toStdString();
        }
    }
}

} // namespace
} // namespace convtaux
