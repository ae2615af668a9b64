// report-a-failure [WAIT_MS]: reports one failed save to the collecting
// message server, or to ./report-a-failure.LOG when no server links within
// WAIT_MS milliseconds (2000), then prints the last record of that log file.
// No server running: a session bus that can start it starts it.
#include <convtaux/error_link.h>
#include <convtaux/library_start_up.h>
#include <convtaux/log_reader.h>
#include <convtaux/status_dispatch.h>
#include <convtaux/status_record_codec.h>
#include <convtaux/status_routines.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char **argv)
{
    using namespace convtaux;

    const int waitMs = argc > 1 ? std::atoi(argv[1]) : 2000;
    StartLibraryModules();
    const bool linked = LinkErrorReports(waitMs);

    TPError rec{};
    PInitModuleErr(rec, "", "sauvegarde");
    rec.Err2File = 0;                       // to the collector when linked, else the log file
    const std::uint8_t level = FPushProc(rec, "SaveFile");
    FSetError(level, rec, StatusOutcome{StatusCode::CreationFailed, 2}, "disk full");

    UnlinkErrorReports();
    FinalizeMessageLinkModule();

    std::cout << (linked ? "sent to the message server\n" : "written to the log file\n");
    if (const auto last = ReadLastLogRecord("report-a-failure.LOG"))
        std::cout << "last logged: code " << int(last->Code) << ", sub-code " << last->SubCode << ", "
                  << ShortStringText(last->ErrText) << '\n';
    return 0;
}
