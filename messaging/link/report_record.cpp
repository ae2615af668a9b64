#include "messaging/link/report_record.h"

#include <convtaux/error_link.h>

#include <convtaux/error_report_link.h>
#include "diagnostics/log_file.h"
#include <convtaux/status_dispatch.h>
#include <convtaux/status_record_codec.h>
#include <convtaux/status_routines.h>
#include "messaging/link/error_msg.h"
#include <convtaux/library_start_up.h>
#include "messaging/link/link_module.h"
#include "platform/text/codepage_1252.h"
#include <convtaux/message_handler.h>
#include "messaging/slot_buffer/collection_wait.h"
#include "messaging/link/observed_link.h"
#include "messaging/link/server_start.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

using report::AwaitCollection;
using report::Collection;
using report::ObservedLink;

void StopLibrary()
{
    SetCurrentErrorReportLink(VGErrorMsg);
    UnlinkErrorReports();
    FinalizeMessageLinkModule();
}

} // namespace

ReportOutcome ReportRecord(const ReportRequest &request)
{
    std::vector<std::string> messages;   // what the library would show in boxes
    platform::ScopedMessageHandler capture([&](const platform::MessageRequest &shown) {
        messages.push_back(shown.text);
        return platform::MessageAnswer::Ok;
    });

    StartLibraryModules();
    const bool linked = LinkErrorReports(request.waitMs);
    const std::string startRefusal = ServerStartRefusal();

    ObservedLink observed(*VGErrorMsg);
    SetCurrentErrorReportLink(&observed);
    TPError rec{};
    PInitModuleErr(rec, "", request.moduleName);
    rec.Err2File = 0;      // the error link, with the log file as fallback
    rec.TraceAll = 1;      // code 0 is reported too
    const std::vector<std::string> startUpMessages = std::exchange(messages, {});
    FSetError(0, rec, request.code, platform::Utf8ToCp1252(request.text), request.subCode);
    // A record handed to the server stays ours until the server has it in
    // its log; one it has not collected within waitMs more is taken back and
    // written to our own log file, so it is in exactly one of the two.
    auto collection = Collection::TakenBack;   // not handed over: in the log file
    if (observed.Delivered()) {
        const ItemToken sent{VGErrorMsg->ItemId_(), VGErrorMsg->Buffer_().ReservedGeneration_()};
        collection = AwaitCollection(TCGestMsg::Impl::Of(*VGErrorMsg).Buffer_, sent, std::chrono::milliseconds(request.waitMs));
        if (collection == Collection::TakenBack) {
            StatusRecordBytes bytes;
            std::copy(observed.SentBytes().begin(), observed.SentBytes().end(), bytes.begin());
            FWriteErrFile(DecodeStatusRecord(bytes));
        }
    }
    StopLibrary();

    ReportOutcome outcome;
    // A record the server had taken when it stopped is the next server's to
    // collect, as after a crash: it is not the reporter's any more.
    if (collection != Collection::TakenBack) {
        outcome.destination = ReportOutcome::Destination::MessageServer;
        return outcome;
    }
    outcome.logName = platform::Cp1252ToUtf8(LogFileName(rec));
    for (const std::string &text : messages) {
        if (text == kLogCreateFailedText || text == kLogWriteFailedText) {
            outcome.destination = ReportOutcome::Destination::Nowhere;
            outcome.libraryMessages = {text};
            return outcome;
        }
    }
    std::string why = observed.Delivered()
                          ? "the message server did not collect it within " + std::to_string(request.waitMs) + " ms"
                      : linked ? "the message server did not take it"
                      : !startRefusal.empty() ? "the session bus could not start the message server: " + startRefusal
                                              : "no message server linked within " + std::to_string(request.waitMs) + " ms";
    outcome.libraryMessages = startUpMessages;
    outcome.libraryMessages.insert(outcome.libraryMessages.end(), messages.begin(), messages.end());
    outcome.destination = ReportOutcome::Destination::LogFile;
    outcome.why = std::move(why);
    return outcome;
}

} // namespace convtaux
