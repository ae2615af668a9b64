// convtaux-report: reports one status record through the error link.
//
//   convtaux-report --code 8 --sub-code 2 sauvegarde ratée
//
// It starts the library as the converter does (shared buffer, task list,
// automation, message link, error link), turns the error link's hook on and
// waits up to --wait milliseconds for a receiver's announcement.  Then it
// reports the record with Err2File 0 through FSetError: to the receiver when
// the link formed, otherwise to its log file.  One line on standard error
// says where the record went.
#include "convtaux_version.h"
#include "diagnostics/error_report_link.h"
#include "diagnostics/log_file.h"
#include "diagnostics/status_dispatch.h"
#include "diagnostics/status_routines.h"
#include "messaging/error_msg.h"
#include "messaging/library_start_up.h"
#include "messaging/link_module.h"
#include "platform/application_messages.h"
#include "platform/codepage_1252.h"
#include "platform/message_box.h"
#include "tools/report/library_note.h"
#include "tools/report/observed_link.h"
#include "tools/report/report_arguments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace {

using namespace convtaux;

constexpr int kRecorded = 0;
constexpr int kNotRecorded = 1;
constexpr int kUsageError = 2;
constexpr int kLinkPollMs = 5;

void StopLibrary()
{
    SetCurrentErrorReportLink(VGErrorMsg);
    platform::SetApplicationMessageHook({});
    platform::StopApplicationMessageQueue();
    FinalizeMessageLinkModule();
}

// Runs the event loop, where the hook takes the receiver's announcement,
// until the error link is linked or `waitMs` have passed.
bool WaitForLink(QCoreApplication &application, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (VGErrorMsg->IsLinked() || clock.elapsed() >= waitMs)
            application.quit();
    });
    poll.start(kLinkPollMs);
    platform::PumpApplicationMessages();
    if (!VGErrorMsg->IsLinked() && waitMs > 0)
        application.exec();
    return VGErrorMsg->IsLinked();
}

std::string Joined(const std::vector<std::string> &texts)
{
    std::string joined;
    for (const std::string &text : texts)
        joined += (joined.empty() ? "" : "; ") + report::EnglishLibraryNote(text);
    return joined;
}

int Report(QCoreApplication &application, const report::ReportOptions &options)
{
    std::vector<std::string> messages;   // what the library would show in boxes
    platform::ScopedMessageHandler capture([&](const platform::MessageRequest &request) {
        messages.push_back(request.text);
        return platform::MessageAnswer::Ok;
    });

    StartLibraryModules();
    const bool queueOpen = platform::StartApplicationMessageQueue();
    VGMsgHook = true;
    PSetMsgHook();
    const bool linked = queueOpen && WaitForLink(application, options.waitMs);

    report::ObservedLink observed(*VGErrorMsg);
    SetCurrentErrorReportLink(&observed);
    TPError rec{};
    PInitModuleErr(rec, "", "convtaux-report");
    rec.Err2File = 0;      // the error link, with the log file as fallback
    rec.TraceAll = 1;      // code 0 is reported too
    const std::vector<std::string> startUpMessages = std::exchange(messages, {});
    FSetError(0, rec, options.code, platform::Utf8ToCp1252(options.text), options.subCode);
    StopLibrary();

    if (observed.Delivered()) {
        std::fprintf(stderr, "convtaux-report: record sent to the message server\n");
        return kRecorded;
    }
    const std::string logName = platform::Cp1252ToUtf8(LogFileName(rec));
    for (const std::string &text : messages) {
        if (text == kLogCreateFailedText || text == kLogWriteFailedText) {
            std::fprintf(stderr, "convtaux-report: record not recorded: the log file %s could not be written (%s)\n",
                         logName.c_str(), report::EnglishLibraryNote(text).c_str());
            return kNotRecorded;
        }
    }
    std::string why = linked ? "the message server did not take it"
                             : "no message server linked within " + std::to_string(options.waitMs) + " ms";
    std::vector<std::string> notes = startUpMessages;
    notes.insert(notes.end(), messages.begin(), messages.end());
    if (!notes.empty())
        why += " (" + Joined(notes) + ")";
    std::fprintf(stderr, "convtaux-report: record written to the log file %s: %s\n", logName.c_str(),
                 why.c_str());
    return kRecorded;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    report::ReportOptions options;
    try {
        options = report::ParseReportArguments(arguments);
    } catch (const report::ReportUsageError &error) {
        std::fprintf(stderr, "convtaux-report: %s\n%s", error.what(), report::ReportUsageText().c_str());
        return kUsageError;
    }
    if (options.action == report::ReportOptions::Action::Help) {
        std::fputs(report::ReportUsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? kRecorded : kNotRecorded;
    }
    if (options.action == report::ReportOptions::Action::Version) {
        std::printf("convtaux-report %s\n", CONVTAUX_VERSION);
        return std::fflush(stdout) == 0 ? kRecorded : kNotRecorded;
    }

    // Qt gets the program name only: the arguments are the report's.
    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication application(qtArgc, argv);
    return Report(application, options);
}
