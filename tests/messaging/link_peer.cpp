// A small program for the end-to-end tests: one end of a link in a process
// of its own, driven through its standard input and output.
//
//   link_peer emit [--hook] [--sent FILE]
//     Runs the library's start-up as a program would; with --hook it sets
//     VGMsgHook and installs the error link's hook.  Prints "ready tid T
//     server S", then reads commands:
//       status        -> "linked L handle H"
//       peer          -> "peer T linked L": the receiver's thread it posts to
//       send N TAG    -> reports N records (Err2File 0) through FSetError,
//                        appends each to FILE, then "sent N"
//       quit
//     Every modal message is printed as "MODAL <text>".
//
//   link_peer announce --name MAP --size N --kind K --to TID
//     Registers MAP with the message server and posts one link message to
//     thread TID, as a receiver would; prints "announced handle H".

#include "diagnostics/log_file.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_routines.h>
#include "messaging/link/error_msg.h"
#include "messaging/link/gest_msg.h"
#include <convtaux/library_start_up.h>
#include "messaging/link/link_module.h"
#include "platform/qt/application_messages.h"
#include <convtaux/message_handler.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

using namespace convtaux;

void Say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

QString Option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

void Send(int count, const std::string &tag, const std::string &sentFile)
{
    for (int i = 0; i < count; ++i) {
        TPError rec{};
        PInitModuleErr(rec, "", "E2E");
        rec.Err2File = 0;
        const std::string text = tag + " " + std::to_string(i);
        FSetError(0, rec, 10, text, static_cast<std::uint16_t>(i));
        if (!sentFile.empty())
            AppendStatusRecordTo(sentFile, rec);
    }
    Say("sent " + std::to_string(count));
}

int Emit(QCoreApplication &app, const QStringList &args)
{
    StartLibraryModules();
    if (!platform::StartApplicationMessageQueue()) {
        Say("error no queue");
        return 1;
    }
    if (args.contains("--hook")) {
        VGMsgHook = true;
        PSetMsgHook();
    }
    const std::string sentFile = Option(args, "--sent").toStdString();
    Say("ready tid " + std::to_string(platform::ApplicationThreadId()) + " server "
        + (VGMapServ.IsEmpty() ? "0" : "1"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    auto runCommand = [&](const std::string &line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "status") {
            Say("linked " + std::to_string(VGErrorMsg->Linked_() ? 1 : 0) + " handle "
                + std::to_string(VGErrorMsg->Handle_()));
        } else if (command == "peer") {
            Say("peer " + std::to_string(VGErrorMsg->PeerThread_()) + " linked "
                + std::to_string(VGErrorMsg->Linked_() ? 1 : 0));
        } else if (command == "send") {
            int count = 0;
            std::string tag;
            words >> count >> tag;
            Send(count, tag, sentFile);
        } else if (command == "quit") {
            app.quit();
        }
    };
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            runCommand(line);
        }
    });
    const int status = app.exec();
    platform::SetApplicationMessageHook({});
    platform::StopApplicationMessageQueue();
    FinalizeMessageLinkModule();
    return status;
}

int Announce(const QStringList &args)
{
    StartLibraryModules();
    const QString name = Option(args, "--name");
    const int size = Option(args, "--size", "0").toInt();
    const unsigned kind = Option(args, "--kind", "2").toUInt();
    const unsigned to = Option(args, "--to", "0").toUInt();
    const int handle = VGMapServ.Call("FNewFMapHandle", {name, size}).toInt();
    const std::uint32_t wParam = ((static_cast<std::uint32_t>(handle) & 0xFFFFu) << 16) | (kind & 0xFFFFu);
    const bool posted = platform::PostThreadMessage(to, {kLinkMessage, wParam, platform::CurrentThreadId()});
    Say("announced handle " + std::to_string(handle) + (posted ? "" : " (not posted)"));
    FinalizeMessageLinkModule();
    return posted ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    platform::ScopedMessageHandler modal([](const platform::MessageRequest &request) {
        Say("MODAL " + request.text);
        return platform::MessageAnswer::Ok;
    });
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == "emit")
            return Emit(app, args);
        if (args.value(1) == "announce")
            return Announce(args);
    } catch (const std::exception &error) {
        Say(std::string("error ") + error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: link_peer emit|announce ...\n");
    return 2;
}
