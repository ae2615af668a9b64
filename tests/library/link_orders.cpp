// link_orders: the library's start-up and the wait for the collector, in the
// order given, in a program that makes a Qt application object only when
// told.  Prints "linked: 1" or "linked: 0".
//   link_orders ORDER WAIT_MS
// ORDER: modules-then-link      StartLibraryModules, LinkErrorReports
//        link-only              LinkErrorReports alone
//        modules-app-link       StartLibraryModules, a QCoreApplication, LinkErrorReports
//        app-modules-link       a QCoreApplication, StartLibraryModules, LinkErrorReports
#include <convtaux/error_link.h>
#include <convtaux/library_start_up.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string order = argv[1];
    const int waitMs = std::atoi(argv[2]);
    std::unique_ptr<QCoreApplication> application;
    const auto makeApplication = [&] { application = std::make_unique<QCoreApplication>(argc, argv); };

    if (order == "app-modules-link")
        makeApplication();
    if (order != "link-only")
        convtaux::StartLibraryModules();
    if (order == "modules-app-link")
        makeApplication();
    const bool linked = convtaux::LinkErrorReports(waitMs);
    convtaux::UnlinkErrorReports();
    convtaux::FinalizeMessageLinkModule();
    std::printf("linked: %d\n", linked ? 1 : 0);
    return 0;
}
