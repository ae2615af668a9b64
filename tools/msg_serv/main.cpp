// MSG_SERV.EXE: the message server.  It offers the automation object
// "TCFMapServ" on the session bus and collects the status records that other
// programs send through the error link into its log file.
//
//   MSG_SERV.EXE [--log FILE] [--items N] [--map-suffix TEXT]
//
// (options in server_options.h; --map-suffix keeps servers on separate buses
// from sharing a block).
//
// It prints "ready handle H map NAME" once it listens, one line per collected
// record ("record N item I: ..."), and ends on SIGTERM or SIGINT or when the
// bus goes away.  Every collected record is appended to the log file, also
// those that a killed server left in its block: a server started after it
// collects them first (their lines say "(left by a dead receiver)").

#include "diagnostics/log_file.h"
#include "diagnostics/status_routines.h"
#include "diagnostics/task_list_module.h"
#include "messaging/buffer_module.h"
#include "messaging/error_msg.h"
#include "messaging/fmap_registry.h"
#include "messaging/link_module.h"
#include "messaging/record_collector.h"
#include "platform/application_messages.h"
#include "platform/automation.h"
#include "platform/codepage_1252.h"
#include "platform/message_box.h"
#include "platform/signal_pipe.h"
#include "platform/thread_messages.h"
#include "tools/msg_serv/fmap_server_object.h"
#include "tools/msg_serv/server_options.h"

#include "convtaux_version.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// SIGTERM and SIGINT end the event loop, so that the server cleans up.
bool QuitOnSignals()
{
    const auto watched = convtaux::platform::WatchSignals({SIGTERM, SIGINT});
    if (!watched)
        return false;
    auto *notifier = new QSocketNotifier(*watched, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace convtaux;
    QCoreApplication app(argc, argv);
    ServerOptions options;
    switch (ParseServerOptions(app.arguments(), options)) {
    case ServerCommand::Run:
        break;
    case ServerCommand::ShowVersion:
        std::printf("MSG_SERV.EXE %s\n", CONVTAUX_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ServerCommand::ShowHelp:
        std::fputs(ServerUsage(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ServerCommand::UsageError:
        std::fputs(ServerUsage(), stderr);
        return 2;
    }
    if (options.logPath.empty()) {
        TPError own{};
        own.ExeName.Assign(CurrentExeName());
        options.logPath = platform::Cp1252ToUtf8(LogFileName(own));
    }

    // The library's start-up, in module order; this program creates no
    // server object of its own (its file name is MSG_SERV.EXE).
    InitSharedBufferModule();
    task_list_module::StartUp();
    platform::InitAutomation();
    InitMessageLinkModule();
    InitErrorReportLink();

    if (!QuitOnSignals() || !platform::StartApplicationMessageQueue()) {
        auto folder = platform::ThreadQueueFolder();
        std::fprintf(stderr, "MSG_SERV.EXE: cannot set up its message queue: %s\n",
                     folder ? "cannot create it" : folder.error().Describe().c_str());
        return 1;
    }

    FMapRegistry registry;
    FMapServerObject object(registry);
    const platform::AutomationAddress address = platform::AutomationAddressOf("TCFMapServ");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (const QString why = OfferOnBus(bus, object, address); !why.isEmpty()) {
        std::fprintf(stderr, "MSG_SERV.EXE: cannot offer %s on the session bus: %s\n",
                     address.service.toStdString().c_str(), why.toStdString().c_str());
        return 1;
    }
    // The program's own link component reaches the registry in-process.
    VGMapServ = platform::AutomationObject::InProcess(
        [&registry](const QString &member, const QVariantList &args) { return registry.Invoke(member, args); });

    TCErrorMsg receiver;
    receiver.setObjectName(options.mapSuffix);
    // Before the set-up: the records a killed server left in its block are
    // collected first.
    RecordCollector collector(receiver, options.logPath, stdout);
    receiver.PInitMsg(1, 0, 1, 1, static_cast<std::uint16_t>(options.items), kMessageServerFileName);
    if (receiver.PtView_ == nullptr) {
        std::fprintf(stderr, "MSG_SERV.EXE: cannot map its block %s: %s\n", receiver.MapName().c_str(),
                     receiver.MapError().c_str());
        return 1;
    }
    platform::SetApplicationMessageHook(
        [&collector](platform::ThreadMessage &message, bool &handled) { collector.PMsgHandler(message, handled); });

    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, [] {
        if (!QDBusConnection::sessionBus().isConnected())
            QCoreApplication::quit();
    });
    busWatch.start(500);

    std::printf("ready handle %d map %s\n", receiver.Handle_, receiver.MapName().c_str());
    std::fflush(stdout);
    const int status = app.exec();

    platform::SetApplicationMessageHook({});
    platform::StopApplicationMessageQueue();
    // Like a mapping whose last handle closes: later openers find it gone.
    receiver.ReleaseBlockName();
    FinalizeMessageLinkModule();
    return status;
}
