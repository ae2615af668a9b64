/*
 * Finds the HTML help page next to the executable, shows it in the program's help window, and
 * opens the web address set by the build in the desktop's browser.
 */
#include "converter/window/help_and_web.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "converter/window/help_browser.h"

#ifndef CONVTAUX_WEB_ADDRESS
#error "CONVTAUX_WEB_ADDRESS must be defined by the build"
#endif

namespace convtaux {

QString FindHelpPage(const QString &helpFileName)
{
    // completeBaseName drops only the last suffix, so "Aidev.hlp" gives "Aidev.html".
    const QString page = QFileInfo(helpFileName).completeBaseName() + QStringLiteral(".html");
    const QDir exeDir(QCoreApplication::applicationDirPath());
    for (const QString &folder : {QStringLiteral("help"), QStringLiteral("../share/convtaux/help")}) {
        const QFileInfo candidate(exeDir.filePath(folder + QLatin1Char('/') + page));
        if (candidate.isFile())
            return candidate.canonicalFilePath();
    }
    // With an empty path, the help window says that the file named by helpFileName is missing.
    return {};
}

void OpenHelpContents(const QString &helpFileName, QWidget *parent)
{
    ShowHelpBrowser(FindHelpPage(helpFileName), parent, helpFileName);
}

QString WebAddress() { return QStringLiteral(CONVTAUX_WEB_ADDRESS); }

void OpenWebAddress() { QDesktopServices::openUrl(QUrl(WebAddress())); }

} // namespace convtaux
