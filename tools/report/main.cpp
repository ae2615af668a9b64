// convtaux-report: reports one status record through the error link.
//
//   convtaux-report --code 8 --sub-code 2 sauvegarde ratée
//
// The work is the library's (messaging/link/report_record.h, also behind the C
// entry point convtaux_report): the record goes to the message server when
// one links within --wait milliseconds, otherwise to the log file.  A record
// handed to the server stays the report's until the server has it in its
// log: when it is not collected within --wait milliseconds more, it is taken
// back and written to the report's own log file, so that a record is in
// exactly one of the two.  One line on standard error says where the record
// went.
#include "convtaux_version.h"
#include "messaging/link/report_record.h"
#include "tools/report/library_note.h"
#include "tools/report/report_arguments.h"
#include "tools/report/report_messages.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace convtaux;

constexpr int kRecorded = 0;
constexpr int kNotRecorded = 1;
constexpr int kUsageError = 2;

// The library's messages in English, one after the other.
std::string EnglishNotes(const std::vector<std::string> &messages)
{
    std::string joined;
    for (const std::string &message : messages)
        joined += (joined.empty() ? "" : "; ") + report::EnglishLibraryNote(message);
    return joined;
}

int Report(const report::ReportOptions &options)
{
    const ReportOutcome outcome =
        ReportRecord({options.code, options.subCode, options.text, options.waitMs, "convtaux-report"});
    switch (outcome.destination) {
    case ReportOutcome::Destination::MessageServer:
        std::fputs(report::messages::ErrorLine(report::messages::kSentToServer).c_str(), stderr);
        return kRecorded;
    case ReportOutcome::Destination::Nowhere:
        std::fputs(report::messages::ErrorLine(
                       report::messages::NotRecorded(outcome.logName, EnglishNotes(outcome.libraryMessages)))
                       .c_str(),
                   stderr);
        return kNotRecorded;
    case ReportOutcome::Destination::LogFile:
        break;
    }
    std::string why = outcome.why;
    if (!outcome.libraryMessages.empty())
        why += " (" + EnglishNotes(outcome.libraryMessages) + ")";
    std::fputs(report::messages::ErrorLine(report::messages::WrittenToLog(outcome.logName, why)).c_str(), stderr);
    return kRecorded;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto read = report::ParseReportArguments(arguments);
    if (!read) {
        std::fputs((report::messages::ErrorLine(read.refusal().message) + report::ReportUsageText()).c_str(),
                   stderr);
        return kUsageError;
    }
    const report::ReportOptions &options = *read;
    if (options.action == report::ReportOptions::Action::Help) {
        std::fputs(report::ReportUsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? kRecorded : kNotRecorded;
    }
    if (options.action == report::ReportOptions::Action::Version) {
        std::fputs(report::messages::VersionLine(CONVTAUX_VERSION).c_str(), stdout);
        return std::fflush(stdout) == 0 ? kRecorded : kNotRecorded;
    }

    // Qt gets the program name only: the arguments are the report's.
    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication application(qtArgc, argv);
    return Report(options);
}
