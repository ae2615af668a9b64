// MSG_SERV.EXE on a private session bus that can activate it (CTest wraps
// this program in its own PID namespace and dbus-run-session).

#include "platform/qt/automation.h"
#include "tools/msg_serv/server_messages.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace convtaux::platform {
namespace {

const QString kService = "org.convtaux.TCFMapServ";

class MsgServBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tools_msg_serv_dbus_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a private session bus (see tests/tools/CMakeLists.txt)";
    }
    void TearDown() override { StopServer(); }

    static bool ServerRuns()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
    }
    // The activated server is the bus's child: end it and wait for its name to go.
    static void StopServer()
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (!ServerRuns())
            return;
        const QDBusReply<uint> pid = bus->servicePid(kService);
        if (pid.isValid())
            ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
        for (int i = 0; i < 100 && ServerRuns(); ++i)
            QThread::msleep(50);
    }
    static QDBusMessage RawCall(const QString &member, const QVariantList &args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, "/TCFMapServ", kService, member);
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }
};

TEST_F(MsgServBusTest, CreatingFindsTheServerWithoutStartingItAndTheFirstCallStartsIt)
{
    ASSERT_FALSE(ServerRuns());
    AutomationObject server = AutomationObject::Create("TCFMapServ");
    EXPECT_FALSE(server.IsEmpty());
    EXPECT_FALSE(ServerRuns());
    // A call on the running service only fails, and starts nothing.
    EXPECT_THROW(server.CallRunning("FReadFMapName", {1}), AutomationError);
    EXPECT_FALSE(ServerRuns());

    // The server registered its own block first: ours is handle 2.
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString("test-map"), 1234}).toInt(), 2);
    EXPECT_TRUE(ServerRuns());
    EXPECT_EQ(server.Call("FReadFMapName", {2}).toString(), "test-map");
    EXPECT_EQ(server.Call("FReadFMapSize", {2}).toInt(), 1234);
    EXPECT_EQ(server.Call("FReadFMapName", {1}).toString(), "MSG_SERV.EXE");
    EXPECT_EQ(server.Call("FReadFMapSize", {1}).toInt(), 64979);
    EXPECT_EQ(server.CallRunning("FReadFMapName", {1}).toString(), "MSG_SERV.EXE");

    // The same name again gets its handle back; the registered size stays.
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString("test-map"), 99}).toInt(), 2);
    EXPECT_EQ(server.Call("FReadFMapSize", {2}).toInt(), 1234);
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString("79 records"), 65699}).toInt(), 3);
    EXPECT_EQ(server.Call("FReadFMapSize", {3}).toInt(), 65699);
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString("caf\u00e9 map"), 7}).toInt(), 4);
    EXPECT_EQ(server.Call("FReadFMapName", {4}).toString(), QString("caf\u00e9 map"));
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString(256, 'x'), 7}).toInt(), 0);

    for (int unknown : {0, -1, 5, 65535}) {
        EXPECT_EQ(server.Call("FReadFMapName", {unknown}).toString(), "") << unknown;
        EXPECT_EQ(server.Call("FReadFMapSize", {unknown}).toInt(), 0) << unknown;
    }
}

TEST_F(MsgServBusTest, UnknownMembersAndWrongTypesGetTheStandardError)
{
    struct Case {
        const char *member;
        QVariantList args;
    };
    const Case cases[] = {
        {"Nope", {}},
        {"FReadFMapName", {QString("1")}},
        {"FReadFMapSize", {}},
        {"FNewFMapHandle", {QString("x"), QVariant::fromValue<qint64>(5)}},
        {"FNewFMapHandle", {3, QString("x")}},
    };
    for (const Case &c : cases) {
        const QDBusMessage reply = RawCall(c.member, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.member;
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.UnknownMethod") << c.member;
    }
    AutomationObject server = AutomationObject::Create("TCFMapServ");
    EXPECT_THROW(server.Call("Nope"), AutomationError);
}

// Runs the server of this build by hand; its standard output and error.
struct ServerRun {
    int status = -1;
    QString out;
    QString err;
};
ServerRun RunServer(const QStringList &args, const QString &waitFor)
{
    QTemporaryDir folder;   // for its logs
    QProcess server;
    server.setWorkingDirectory(folder.path());
    server.start(CONVTAUX_MSG_SERV, QStringList{"--log", folder.filePath("MSG_SERV.LOG")} + args);
    EXPECT_TRUE(server.waitForStarted(5000));
    ServerRun run;
    for (int waited = 0; waited < 20000 && server.state() == QProcess::Running; waited += 50) {
        server.waitForReadyRead(50);
        run.out += QString::fromUtf8(server.readAllStandardOutput());
        if (run.out.contains(waitFor))
            server.terminate();
    }
    if (!server.waitForFinished(10000))
        server.kill();
    run.out += QString::fromUtf8(server.readAllStandardOutput());
    run.err = QString::fromUtf8(server.readAllStandardError());
    run.status = server.exitStatus() == QProcess::NormalExit ? server.exitCode() : 99;
    return run;
}

// Runs the server with exactly `args`, for a command line it answers at once.
ServerRun RunServerOnce(const QStringList &args)
{
    QProcess server;
    server.start(CONVTAUX_MSG_SERV, args);
    EXPECT_TRUE(server.waitForStarted(5000));
    if (!server.waitForFinished(20000))
        server.kill();
    ServerRun run;
    run.out = QString::fromUtf8(server.readAllStandardOutput());
    run.err = QString::fromUtf8(server.readAllStandardError());
    run.status = server.exitStatus() == QProcess::NormalExit ? server.exitCode() : 99;
    return run;
}

// --version and --help alone answer on standard output; a command line the
// server does not take gets its usage alone on standard error, status 2,
// before it touches the bus or its log.
TEST_F(MsgServBusTest, VersionHelpAndRefusedCommandLines)
{
    const QString usage = QString::fromUtf8(server_messages::kUsage);
    const ServerRun version = RunServerOnce({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("MSG_SERV.EXE ")) << version.out.toStdString();
    EXPECT_TRUE(version.out.endsWith('\n'));
    EXPECT_EQ(version.err, "");
    const ServerRun help = RunServerOnce({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);
    EXPECT_EQ(help.err, "");
    for (const QStringList &refused : {QStringList{"--bogus"}, QStringList{"--items", "1101"},
                                       QStringList{"--state-log", "--log", "x.LOG"}, QStringList{"--version", "--help"}}) {
        const ServerRun run = RunServerOnce(refused);
        EXPECT_EQ(run.status, 2) << refused.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, usage);
    }
    EXPECT_FALSE(QFileInfo::exists("x.LOG"));
}

// A block of 79 records (65,699 bytes) is registered and announced like any
// other: emitters can link to it.
TEST_F(MsgServBusTest, ServerOf79ItemsGetsAHandle)
{
    const ServerRun run = RunServer({"--items", "79", "--map-suffix", "-79"}, "ready handle");
    const QRegularExpressionMatch ready = QRegularExpression("ready handle (\\d+) map MSG_SERV.EXE-79").match(run.out);
    ASSERT_TRUE(ready.hasMatch()) << run.out.toStdString() << run.err.toStdString();
    EXPECT_NE(ready.captured(1).toInt(), 0) << run.out.toStdString();
}

// A second server on the bus says why it cannot start.
TEST_F(MsgServBusTest, SecondServerSaysWhyItCannotStart)
{
    AutomationObject running = AutomationObject::Create("TCFMapServ");
    running.Call("FReadFMapName", {1});   // the bus starts the first one
    ASSERT_TRUE(ServerRuns());
    const ServerRun second = RunServer({"--map-suffix", "-second"}, "ready handle");
    EXPECT_EQ(second.status, 1);
    const std::string refused = convtaux::server_messages::Line(convtaux::server_messages::CannotOfferOnBus(
        "org.convtaux.TCFMapServ", "another message server owns the name (process "));
    EXPECT_TRUE(second.err.startsWith(QString::fromStdString(refused)))
        << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("ready")) << second.out.toStdString();
}

TEST_F(MsgServBusTest, ClassWithoutServiceCannotBeCreated)
{
    EXPECT_THROW(AutomationObject::Create("TCFNoSuchServ"), AutomationError);
    EXPECT_THROW(AutomationObject::Create("bad/name"), AutomationError);
    EXPECT_THROW(AutomationObject().Call("FReadFMapName", {1}), AutomationError);
}

} // namespace
} // namespace convtaux::platform
