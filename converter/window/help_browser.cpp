#include "converter/window/help_browser.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "converter/window/accessible_controls.h"
#include "converter/window/window_messages.h"

namespace convtaux {
namespace {

// Escape closes the window, from wherever the focus is in it.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
            close();
        else
            QWidget::keyPressEvent(event);
    }
};

// The link to the desktop's browser.  Return, Enter and Space open it, as a
// click does: a rich-text label alone opens a link from the keyboard only
// after Tab has picked it inside the label, so the focus that the window
// opens with would do nothing.
class BrowserLink : public QLabel {
public:
    explicit BrowserLink(QWidget *parent) : QLabel(parent) {}

    void SetTarget(const QUrl &url)
    {
        target_ = url.toString(QUrl::FullyEncoded);
        setText(QStringLiteral("<a href=\"%1\">Ouvrir cette page dans le navigateur</a>").arg(target_.toHtmlEscaped()));
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                           || event->key() == Qt::Key_Space;
        if (opens && !target_.isEmpty() && !event->isAutoRepeat()) {
            emit linkActivated(target_);
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    QString target_;
};

QWidget *CreateHelpWindow(QWidget *parent)
{
    InstallAccessibleControls();
    auto *window = new HelpWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose, parent == nullptr);
    window->setObjectName(QString::fromLatin1(kHelpWindowName));
    MarkAsWindow(window);
    window->setWindowTitle(QStringLiteral("Aide de Convtaux"));
    window->resize(560, 480);

    auto *link = new BrowserLink(window);
    link->setObjectName(QString::fromLatin1(kHelpBrowserLinkName));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    MarkAsLink(link);
    // The desktop's browser may be missing or broken: the page stays shown
    // here whatever the launch gives.
    QObject::connect(link, &QLabel::linkActivated, link,
                     [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });

    auto *browser = new QTextBrowser(window);
    browser->setObjectName(QString::fromLatin1(kHelpBrowserName));
    browser->setAccessibleName(QStringLiteral("Aide"));
    browser->setOpenExternalLinks(true);

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(link);
    layout->addWidget(browser, 1);

    return window;
}

void ShowPage(QWidget *window, const QString &page, const QString &missingName)
{
    auto *browser = window->findChild<QTextBrowser *>(QString::fromLatin1(kHelpBrowserName));
    auto *link = static_cast<BrowserLink *>(window->findChild<QLabel *>(QString::fromLatin1(kHelpBrowserLinkName)));
    if (page.isEmpty()) {
        browser->setSource(QUrl());
        browser->setPlainText(QString::fromUtf8(window_messages::kHelpFileMissing).arg(missingName));
        link->SetTarget(QUrl());
        link->clear();
        link->hide();
        return;
    }
    const QUrl url = QUrl::fromLocalFile(page);
    browser->setSource(url);
    link->SetTarget(url);
    link->show();
}

} // namespace

QWidget *ShowHelpBrowser(const QString &page, QWidget *parent, const QString &missingName)
{
    QWidget *window = parent ? parent->findChild<QWidget *>(QString::fromLatin1(kHelpWindowName),
                                                            Qt::FindDirectChildrenOnly)
                             : nullptr;
    if (!window)
        window = CreateHelpWindow(parent);
    ShowPage(window, page, missingName);
    window->show();
    window->raise();
    window->activateWindow();
    // The link when there is one: Return there opens the page in the
    // desktop's browser; else the page itself.
    auto *link = window->findChild<QLabel *>(QString::fromLatin1(kHelpBrowserLinkName));
    if (link && !link->isHidden())
        link->setFocus(Qt::ActiveWindowFocusReason);
    else
        window->findChild<QTextBrowser *>(QString::fromLatin1(kHelpBrowserName))->setFocus(Qt::ActiveWindowFocusReason);
    return window;
}

} // namespace convtaux
