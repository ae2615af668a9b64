// MSG_SERV.EXE on a private session bus that can activate it (CTest wraps
// this program in its own PID namespace and dbus-run-session).

#include "platform/automation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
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
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString("too-big"), 65537}).toInt(), 0);
    EXPECT_EQ(server.Call("FNewFMapHandle", {QString("caf\u00e9 map"), 7}).toInt(), 3);
    EXPECT_EQ(server.Call("FReadFMapName", {3}).toString(), QString("caf\u00e9 map"));

    for (int unknown : {0, -1, 4, 65535}) {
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

TEST_F(MsgServBusTest, ClassWithoutServiceCannotBeCreated)
{
    EXPECT_THROW(AutomationObject::Create("TCFNoSuchServ"), AutomationError);
    EXPECT_THROW(AutomationObject::Create("bad/name"), AutomationError);
    EXPECT_THROW(AutomationObject().Call("FReadFMapName", {1}), AutomationError);
}

} // namespace
} // namespace convtaux::platform
