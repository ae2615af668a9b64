// MSG_SERV.EXE: the message server.  It offers the automation object
// "TCFMapServ" on the session bus and collects the status records that other
// programs send through the error link into its log file.
//
//   MSG_SERV.EXE [--log FILE | --state-log] [--items N] [--map-suffix TEXT]
//                [--journal=auto|on|off]
//
// (options in server_options.h; --map-suffix keeps servers on separate buses
// from sharing a block).
//
// It prints "ready handle H map NAME" once it listens, one line per collected
// record ("record N item I: ..."), and ends on SIGTERM or SIGINT or when the
// bus goes away.  Its standard output never holds it up: lines that a reader
// does not take are dropped and counted, and a reader that has gone (EPIPE)
// ends nothing.  A log that cannot be opened at start-up ends it (status 1)
// before it announces anything.  Every collected record is appended to the
// log file, also those that a killed server left in its block: a server
// started after it keeps that block and collects them first (their lines say
// "(left by a dead receiver)").  Records that the log does not take wait in
// the block (see record_collector.h); a server that ends with records
// waiting leaves the block to the next server.  The records of each append
// reach RecordCollector::SetLoggedRecordsHandler's handler, in order, right
// after they are whole in the log: each also goes to the system journal
// (journal_sink.h), unless --journal=off or, by default, no journal runs.

#include "diagnostics/log_file.h"
#include <convtaux/status_routines.h>
#include "diagnostics/task_list_module.h"
#include "messaging/slot_buffer/buffer_module.h"
#include "messaging/link/error_msg.h"
#include "messaging/link/fmap_registry.h"
#include "messaging/link/link_module.h"
#include "messaging/link/record_collector.h"
#include "platform/qt/application_messages.h"
#include "platform/qt/automation.h"
#include "platform/text/codepage_1252.h"
#include "platform/posix/line_output.h"
#include <convtaux/message_handler.h>
#include "platform/posix/signal_pipe.h"
#include "platform/posix/thread_messages.h"
#include "platform/posix/user_folders.h"
#include "tools/msg_serv/fmap_server_object.h"
#include "tools/msg_serv/journal_sink.h"
#include "tools/msg_serv/server_messages.h"
#include "tools/msg_serv/server_options.h"

#include "convtaux_version.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRetryMs = 2000;   // waiting records are tried again at least this often

namespace server_messages = convtaux::server_messages;

// One line of the server's own on standard error.
void Tell(const std::string &text)
{
    std::fputs((server_messages::Line(text) + '\n').c_str(), stderr);
}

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

// The log's path from the options, its folder made where asked; "" with
// the reason in `why` when there is none.
std::string LogPath(const convtaux::ServerOptions &options, std::string &why)
{
    using namespace convtaux;
    if (options.stateLog) {
        const std::filesystem::path folder = platform::UserStateFolder() / "convtaux";
        if (const auto made = platform::CreateFolderPath(folder); !made) {
            why = made.error().Describe();
            return {};
        }
        return (folder / "MSG_SERV.LOG").string();
    }
    if (!options.logPath.empty())
        return options.logPath;
    TPError own{};
    own.ExeName.Assign(CurrentExeName());
    return platform::Cp1252ToUtf8(LogFileName(own));
}

// Items of the block whose records no server has in its log yet.
int RecordsWaitingIn(const convtaux::TOBuffer &buffer)
{
    int waiting = 0;
    for (std::uint16_t id = 0; id < buffer.StateItemCount(); ++id) {
        const convtaux::ItemState state = buffer.ItemStateOf(id);
        waiting += state.used == 1 && (state.sent == convtaux::kSentYes || state.sent == convtaux::kSentCollecting);
    }
    return waiting;
}

// The options from the command line; an exit status when the program ends
// there (--version, --help, a usage error).
std::optional<int> ReadCommandLine(const QStringList &arguments, convtaux::ServerOptions &options)
{
    using namespace convtaux;
    const auto read = ParseServerOptions(arguments);
    if (!read) {
        std::fputs(ServerUsage(), stderr);
        return 2;
    }
    options = *read;
    switch (options.command) {
    case ServerCommand::Run:
        return std::nullopt;
    case ServerCommand::ShowVersion:
        std::fputs(server_messages::VersionLine(CONVTAUX_VERSION).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ServerCommand::ShowHelp:
        std::fputs(ServerUsage(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return 2;
}

// Settles the log's path in `options`; false, told on standard error, when
// the log has no folder or cannot take records.  A server whose log cannot
// take records announces nothing: emitters keep their records in their own
// log files.
bool PrepareLog(convtaux::ServerOptions &options)
{
    using namespace convtaux;
    std::string why;
    options.logPath = LogPath(options, why);
    if (options.logPath.empty()) {
        Tell(server_messages::NoLogFolder(why));
        return false;
    }
    if (const auto writable = CheckStatusLogWritable(options.logPath); !writable) {
        Tell(server_messages::CannotOpenLog(writable.error().Describe()));
        return false;
    }
    return true;
}

// The library's start-up, in module order, and the message queue; this
// program creates no server object of its own (its file name is
// MSG_SERV.EXE).  False, told on standard error, when the queue cannot be
// set up.
bool StartLibrary()
{
    using namespace convtaux;
    InitSharedBufferModule();
    task_list_module::StartUp();
    platform::InitAutomation();
    InitMessageLinkModule();
    InitErrorReportLink();

    if (!QuitOnSignals() || !platform::StartApplicationMessageQueue()) {
        auto folder = platform::ThreadQueueFolder();
        Tell(server_messages::CannotSetUpQueue(folder ? std::string(server_messages::kQueueFolderNotCreated)
                                                      : folder.error().Describe()));
        return false;
    }
    return true;
}

// Offers `object` as "TCFMapServ" on the session bus, and to the program's
// own link component in-process; false, told on standard error, when the bus
// refuses it.
bool OfferMapServer(convtaux::FMapServerObject &object, convtaux::FMapRegistry &registry)
{
    using namespace convtaux;
    const platform::AutomationAddress address = platform::AutomationAddressOf("TCFMapServ");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (const QString refusal = OfferOnBus(bus, object, address); !refusal.isEmpty()) {
        Tell(server_messages::CannotOfferOnBus(address.service.toStdString(), refusal.toStdString()));
        return false;
    }
    VGMapServ = platform::AutomationObject::InProcess(
        [&registry](const QString &member, const QVariantList &args) { return registry.Invoke(member, args); });
    return true;
}

// Ends the program when the bus goes away, and tries waiting records again
// (`logWaiting`).
void StartTimers(QTimer &busWatch, QTimer &retry, const std::function<void()> &logWaiting)
{
    QObject::connect(&busWatch, &QTimer::timeout, [] {
        if (!QDBusConnection::sessionBus().isConnected())
            QCoreApplication::quit();
    });
    busWatch.start(500);
    QObject::connect(&retry, &QTimer::timeout, logWaiting);
    retry.start(kRetryMs);
}

// After the event loop: the last records to the log, and the block left to
// the next server when records wait in it.
void ShutDown(convtaux::TCErrorMsg &receiver, convtaux::RecordCollector &collector)
{
    using namespace convtaux;
    platform::SetApplicationMessageHook({});
    platform::SetApplicationMessagesTakenHook({});
    platform::StopApplicationMessageQueue();
    collector.Retry();
    // Like a mapping whose last handle closes: later openers find it gone;
    // unless records wait in it, which the next server collects.
    if (const int waiting = RecordsWaitingIn(receiver.Buffer_()); waiting > 0)
        Tell(server_messages::RecordsLeftWaiting(waiting, receiver.MapName()));
    else
        receiver.ReleaseBlockName();
    FinalizeMessageLinkModule();
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace convtaux;
    QCoreApplication app(argc, argv);
    ServerOptions options;
    if (const std::optional<int> status = ReadCommandLine(app.arguments(), options))
        return *status;
    platform::IgnoreBrokenPipe();
    if (!PrepareLog(options))
        return 1;
    platform::LineOutput out(STDOUT_FILENO);
    if (!StartLibrary())
        return 1;

    FMapRegistry registry;
    FMapServerObject object(registry);
    if (!OfferMapServer(object, registry))
        return 1;

    TCErrorMsg receiver;
    receiver.SetName(options.mapSuffix.toLatin1().toStdString());
    // The lines of the records logged together go out together.
    std::vector<std::string> lines;
    const auto flushLines = [&out, &lines] { out.WriteLines(std::exchange(lines, {})); };
    RecordCollector collector(receiver, options.logPath, [&lines](const std::string &line) { lines.push_back(line); });
    // Before the set-up: the records a killed server left in its block are
    // collected first.
    const std::unique_ptr<JournalSink> journal =
        OpenJournalSink(options.journal, std::filesystem::absolute(options.logPath).string());
    if (journal)
        collector.SetLoggedRecordsHandler([&journal](std::span<const TPError> records) { journal->Take(records); });
    receiver.PInitMsg(1, 0, 1, 1, static_cast<std::uint16_t>(options.items), kMessageServerFileName);
    if (receiver.PtView_() == nullptr) {
        Tell(server_messages::CannotMapBlock(receiver.MapName(), receiver.MapError()));
        return 1;
    }
    // Every message waiting is queued first; the records then go to the log
    // together, once the loop has taken them all.
    platform::SetApplicationMessageHook([&collector](platform::ThreadMessage &message, bool &handled) {
        handled = collector.Enqueue(message) || handled;
    });
    const auto logWaiting = [&collector, &flushLines] {
        collector.Retry();
        flushLines();
    };
    platform::SetApplicationMessagesTakenHook(logWaiting);

    QTimer busWatch;
    QTimer retry;
    StartTimers(busWatch, retry, logWaiting);

    flushLines();   // those of the records a dead server left
    out.Write(server_messages::ReadyLine(receiver.Handle_(), receiver.MapName()));
    const int status = app.exec();
    ShutDown(receiver, collector);
    flushLines();
    return status;
}
