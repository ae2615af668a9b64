// report-in-one-call: reports one failed save in one call and says where the
// record went: collected by the message server, or written to
// ./report-in-one-call.LOG when no server collects it within half a second.
#include <convtaux/convtaux.h>

#include <cstring>
#include <iostream>

int main(int argc, char **argv)
{
    using namespace std::chrono_literals;

    const char *text = argc > 1 ? argv[1] : "disque plein";
    const convtaux::ReportResult result = convtaux::Report(8, 2, text, 500ms);
    if (result.Collected()) {
        std::cout << "collected by the message server\n";
    } else if (result) {
        std::cout << "written to " << result.logName << '\n';
    } else {
        std::cerr << "not recorded: " << std::strerror(result.error) << '\n';
        return 1;
    }
    std::cout << "libconvtaux " << convtaux_version_string() << " (built against " << CONVTAUX_VERSION_STRING
              << ")\n";
    return 0;
}
