#include "messaging/link/application_instance.h"

#include <QCoreApplication>
#include <QThread>

#include <clocale>
#include <mutex>
#include <string>

namespace convtaux {

bool EnsureApplicationInstance()
{
    // Threads that come at once make one object between them: the first to
    // take the lock makes it and owns it, the others find it made.
    static std::mutex making;
    const std::lock_guard lock(making);
    if (const QCoreApplication *existing = QCoreApplication::instance())
        return existing->thread() == QThread::currentThread();

    static int argc = 1;
    static char programName[] = "convtaux";
    static char *argv[] = {programName, nullptr};
    const char *locale = std::setlocale(LC_ALL, nullptr);
    const std::string programLocale = locale ? locale : "C";
    new QCoreApplication(argc, argv);   // kept for the rest of the process
    std::setlocale(LC_ALL, programLocale.c_str());
    return true;
}

} // namespace convtaux
