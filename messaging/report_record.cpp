/*
 * Reports one status record through a freshly started library. Boxes the library would show are
 * captured into a list instead. The error link gets waitMs to form, and an ObservedLink over
 * VGErrorMsg becomes the current link while FSetError reports the record. The outcome is decided
 * from what was observed after the library stops: delivered to the server, stopped by a log-file
 * failure message, or written to the log file with a reason.
 */
#include "messaging/report_record.h"

#include <convtaux/error_link.h>

#include "diagnostics/error_report_link.h"
#include "diagnostics/log_file.h"
#include "diagnostics/status_dispatch.h"
#include "diagnostics/status_routines.h"
#include "messaging/error_msg.h"
#include "messaging/library_start_up.h"
#include "messaging/link_module.h"
#include "platform/codepage_1252.h"
#include "platform/message_box.h"
#include "tools/report/observed_link.h"

#include <string_view>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

void StopLibrary()
{
    SetCurrentErrorReportLink(VGErrorMsg);
    UnlinkErrorReports();
    FinalizeMessageLinkModule();
}

std::string Trimmed(std::string_view text)
{
    // Only spaces are stripped, at both ends; an empty or all-space text gives "", and "  a b "
    // gives "a b".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Joined(const std::vector<std::string> &texts)
{
    // {" a ", "b"} gives "a; b".
    std::string joined;
    for (const std::string &text : texts)
        joined += (joined.empty() ? "" : "; ") + Trimmed(text);
    return joined;
}

} // namespace

ReportOutcome ReportRecord(const ReportRequest &request)
{
    std::vector<std::string> messages;   // what the library would show in boxes
    // Every box is recorded and answered Ok instead of being shown.
    platform::ScopedMessageHandler capture([&](const platform::MessageRequest &shown) {
        messages.push_back(shown.text);
        return platform::MessageAnswer::Ok;
    });

    StartLibraryModules();
    const bool linked = LinkErrorReports(request.waitMs);

    report::ObservedLink observed(*VGErrorMsg);
    SetCurrentErrorReportLink(&observed);
    TPError rec{};
    PInitModuleErr(rec, "", request.moduleName);
    rec.Err2File = 0;      // the error link, with the log file as fallback
    rec.TraceAll = 1;      // code 0 is reported too
    // Emptying `messages` here leaves it holding only what the report itself produced, so the
    // failure check below never matches a start-up message.
    const std::vector<std::string> startUpMessages = std::exchange(messages, {});
    FSetError(0, rec, request.code, platform::Utf8ToCp1252(request.text), request.subCode);
    StopLibrary();

    ReportOutcome outcome;
    // A delivered record leaves logName and why empty.
    if (observed.Delivered()) {
        outcome.destination = ReportOutcome::Destination::MessageServer;
        return outcome;
    }
    outcome.logName = platform::Cp1252ToUtf8(LogFileName(rec));
    // A failed create or write of the log file means the record went nowhere; the library's
    // message, trimmed, becomes the reason.
    for (const std::string &text : messages) {
        if (text == kLogCreateFailedText || text == kLogWriteFailedText) {
            outcome.destination = ReportOutcome::Destination::Nowhere;
            outcome.why = Trimmed(text);
            return outcome;
        }
    }
    // With waitMs 500, no link and two notes, the reason reads "no message server linked within
    // 500 ms (note1; note2)".
    std::string why = linked ? "the message server did not take it"
                             : "no message server linked within " + std::to_string(request.waitMs) + " ms";
    std::vector<std::string> notes = startUpMessages;
    notes.insert(notes.end(), messages.begin(), messages.end());
    if (!notes.empty())
        why += " (" + Joined(notes) + ")";
    outcome.destination = ReportOutcome::Destination::LogFile;
    outcome.why = std::move(why);
    return outcome;
}

} // namespace convtaux
