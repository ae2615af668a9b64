// The help button: the page in the program's own help window, whatever the
// desktop's launcher does; a link opens it in the desktop's browser; Escape
// closes the window.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include "converter/window/help_browser.h"
#include "url_catcher.h"
#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

namespace {

QWidget *HelpWindow(const WindowHarness &h)
{
    return h.window->findChild<QWidget *>(QString::fromLatin1(kHelpWindowName));
}

QTextBrowser *HelpPage(const WindowHarness &h)
{
    return h.window->findChild<QTextBrowser *>(QString::fromLatin1(kHelpBrowserName));
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The desktop is asked for nothing: a launcher that starts and then
    // fails (xdg-open without a browser) can no longer leave the user
    // without help.  One window however often asked.
    void helpButtonShowsThePageInTheHelpWindow()
    {
        UrlCatcher urls;
        WindowHarness h;
        QPushButton *help = h.Find<QPushButton>("BbtnHelp");
        QTest::mouseClick(help, Qt::LeftButton);
        QTest::mouseClick(help, Qt::LeftButton);
        QVERIFY(urls.urls.isEmpty());
        QCOMPARE(h.window->findChildren<QTextBrowser *>().size(), 1);
        QWidget *window = HelpWindow(h);
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QTextBrowser *page = HelpPage(h);
        QVERIFY(page->source().toLocalFile().endsWith(QStringLiteral("/help/Aidev.html")));
        QVERIFY(QFileInfo::exists(page->source().toLocalFile()));
        QVERIFY(page->toPlainText().contains(QStringLiteral("Ce que fait le programme")));
        QVERIFY(h.messages.empty());
    }

    // A launcher that fails outright (no xdg-open, no browser) changes
    // nothing either.
    void helpShowsWithoutAnyDesktopLauncher()
    {
        QTemporaryDir emptyBin;
        ScopedEnvVar path("PATH", emptyBin.path().toLocal8Bit());
        ScopedEnvVar noBrowser("BROWSER", QByteArray());
        WindowHarness h;
        QTest::mouseClick(h.Find<QPushButton>("BbtnHelp"), Qt::LeftButton);
        QVERIFY(HelpWindow(h) && HelpWindow(h)->isVisible());
        QVERIFY(!HelpPage(h)->toPlainText().trimmed().isEmpty());
        QVERIFY(h.messages.empty());
    }

    void linkOpensThePageInTheDesktopBrowser()
    {
        UrlCatcher urls;
        WindowHarness h;
        QTest::mouseClick(h.Find<QPushButton>("BbtnHelp"), Qt::LeftButton);
        auto *link = HelpWindow(h)->findChild<QLabel *>(QString::fromLatin1(kHelpBrowserLinkName));
        QVERIFY(link && link->isVisible());
        QVERIFY(link->text().contains(QStringLiteral("navigateur")));
        // What a click on the link emits.
        const QString href = link->text().section(QLatin1Char('"'), 1, 1);
        emit link->linkActivated(href);
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(urls.urls[0], HelpPage(h)->source());
        QVERIFY(HelpWindow(h)->isVisible());
    }

    // A path with characters that mean something in a URL or in HTML.
    void linkCarriesAnOddPathWhole()
    {
        QTemporaryDir folder;
        const QString page = folder.filePath(QStringLiteral("a b#c&d'e\".html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>Aide</p>");
        file.close();
        UrlCatcher urls;
        QWidget parent;
        QWidget *window = ShowHelpBrowser(page, &parent);
        auto *link = window->findChild<QLabel *>(QString::fromLatin1(kHelpBrowserLinkName));
        QTextDocument html;
        html.setHtml(link->text());
        emit link->linkActivated(html.begin().begin().fragment().charFormat().anchorHref());
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(urls.urls[0].toLocalFile(), page);
    }

    void escapeClosesTheHelpWindow()
    {
        WindowHarness h;
        QTest::mouseClick(h.Find<QPushButton>("BbtnHelp"), Qt::LeftButton);
        QWidget *window = HelpWindow(h);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(HelpPage(h), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(h.window->isVisible());
        // Asked again, it comes back.
        QTest::mouseClick(h.Find<QPushButton>("BbtnHelp"), Qt::LeftButton);
        QVERIFY(HelpWindow(h)->isVisible());
    }

    // A help file that is not there: the help window says so, in French,
    // and the desktop is asked for nothing.
    void missingHelpPageIsSaidInTheHelpWindow()
    {
        UrlCatcher urls;
        WindowHarness h;
        h.window->ShowHelpContents(QStringLiteral("Absent.hlp"));
        QVERIFY(urls.urls.isEmpty());
        QVERIFY(h.messages.empty());
        QVERIFY(HelpWindow(h)->isVisible());
        QCOMPARE(HelpPage(h)->toPlainText(),
                 QString::fromUtf8(window_messages::kHelpFileMissing).arg(QStringLiteral("Absent.hlp")));
        QVERIFY(!HelpWindow(h)->findChild<QLabel *>(QString::fromLatin1(kHelpBrowserLinkName))->isVisible());
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
