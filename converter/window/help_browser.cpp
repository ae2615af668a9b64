#include "converter/window/help_browser.h"

#include <QTextBrowser>
#include <QUrl>

namespace convtaux {

void ShowHelpBrowser(const QString &page, QWidget *parent)
{
    auto *browser = parent ? parent->findChild<QTextBrowser *>(QString::fromLatin1(kHelpBrowserName),
                                                               Qt::FindDirectChildrenOnly)
                           : nullptr;
    if (!browser) {
        browser = new QTextBrowser(parent);
        browser->setWindowFlag(Qt::Window);
        browser->setAttribute(Qt::WA_DeleteOnClose, parent == nullptr);
        browser->setObjectName(QString::fromLatin1(kHelpBrowserName));
        browser->setWindowTitle(QStringLiteral("Aide de Convtaux"));
        browser->setAccessibleName(QStringLiteral("Aide"));
        browser->setOpenExternalLinks(true);
        browser->resize(560, 460);
    }
    browser->setSource(QUrl::fromLocalFile(page));
    browser->show();
    browser->raise();
    browser->activateWindow();
}

} // namespace convtaux
