// What the window tells screen readers, read through Qt's accessibility
// interfaces (the bridge to the accessibility bus passes them on unchanged;
// the real bus with orca: screen_reader_speech_test.sh).
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "converter/window/help_browser.h"
#include "converter/window/spin_edit.h"
#include "platform/window_frame/wayland_frame.h"
#include "url_catcher.h"
#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

namespace {

QAccessibleInterface *Described(QObject *object) { return QAccessible::queryAccessibleInterface(object); }

// The attribute run a reader gets at `offset`.
std::pair<int, int> RunAt(QObject *object, int offset)
{
    int start = -2;
    int end = -2;
    Described(object)->textInterface()->attributes(offset, &start, &end);
    return {start, end};
}

QWidget *HelpWindowOf(const WindowHarness &h)
{
    QTest::mouseClick(h.Find<QPushButton>("BbtnHelp"), Qt::LeftButton);
    return h.window->findChild<QWidget *>(QString::fromLatin1(kHelpWindowName));
}

} // namespace

class WindowAccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // A reader walks a text run by run; a run that ends where it starts made
    // orca stop one character short ("10000" for "100000").
    void attributeRunsCoverTheWholeText()
    {
        WindowHarness h;
        WindowHarness::Type(h.Edit("EdFrancs"), QStringLiteral("100000"));
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("15244.90"));
        QObject *const fields[] = {h.Edit("EdFrancs"), h.Edit("EdEuros"), h.Edit("EdDevDest"), h.Edit("EdTaux"),
                                   h.Spin()};
        for (QObject *field : fields) {
            const int length = Described(field)->textInterface()->characterCount();
            QVERIFY2(length > 0, qPrintable(field->objectName()));
            for (int offset : {0, length - 1, length})
                QVERIFY2(RunAt(field, offset) == std::make_pair(0, length),
                         qPrintable(QStringLiteral("%1 at %2: %3-%4")
                                        .arg(field->objectName())
                                        .arg(offset)
                                        .arg(RunAt(field, offset).first)
                                        .arg(RunAt(field, offset).second)));
            QCOMPARE(RunAt(field, length + 1), std::make_pair(-1, -1));
        }
        h.Edit("EdEuros")->clear();
        QCOMPARE(RunAt(h.Edit("EdEuros"), 0), std::make_pair(0, 0));
    }

    // The read-only field stays read-only for readers; the others stay
    // editable through the editable-text interface.
    void fieldsKeepWhatTheyAllow()
    {
        WindowHarness h;
        QAccessibleInterface *destination = Described(h.Edit("EdDevDest"));
        QVERIFY(destination->state().readOnly && !destination->state().editable);
        QVERIFY(!destination->editableTextInterface());
        QAccessibleInterface *francs = Described(h.Edit("EdFrancs"));
        QVERIFY(francs->state().editable && !francs->state().readOnly);
        QVERIFY(francs->editableTextInterface());
        QCOMPARE(francs->text(QAccessible::Name), QStringLiteral("Francs FRANCAIS"));
    }

    // The label beside the decimals shows the first words of its name: it is
    // not its label too, or readers say them twice.
    void decimalsAreNamedOnce()
    {
        WindowHarness h;
        QAccessibleInterface *spin = Described(h.Spin());
        QCOMPARE(spin->text(QAccessible::Name), QStringLiteral("Précision du calcul : nombre de décimales"));
        QVERIFY(spin->relations(QAccessible::Label).isEmpty());
    }

    // The chosen currency is the list's value; its name stays its label's.
    void destinationListSaysTheChosenCurrency()
    {
        WindowHarness h;
        QComboBox *list = h.Combo("ComboDevDest");
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QAccessibleInterface *described = Described(list);
        QCOMPARE(described->text(QAccessible::Value), QStringLiteral("Francs BELGE"));
        QCOMPARE(described->text(QAccessible::Name), QStringLiteral("Devise destination"));
    }

    // The help window is a frame named by its title; it opens with the focus
    // on its link, a link that Return opens as a click does.
    void helpWindowOpensOnALinkThatReturnFollows()
    {
        UrlCatcher urls;
        WindowHarness h;
        QWidget *window = HelpWindowOf(h);
        QVERIFY(window);
        QAccessibleInterface *described = Described(window);
        QCOMPARE(described->role(), QAccessible::Window);
        QCOMPARE(described->text(QAccessible::Name), QStringLiteral("Aide de Convtaux"));

        auto *link = window->findChild<QLabel *>(QString::fromLatin1(kHelpBrowserLinkName));
        // The focus the window gives when it is active.
        QCOMPARE(window->focusWidget(), link);
        QAccessibleInterface *linkDescribed = Described(link);
        QCOMPARE(linkDescribed->role(), QAccessible::Link);
        QCOMPARE(linkDescribed->text(QAccessible::Name), QStringLiteral("Ouvrir cette page dans le navigateur"));

        const QUrl page = window->findChild<QTextBrowser *>(QString::fromLatin1(kHelpBrowserName))->source();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(link, key);
        linkDescribed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(urls.urls, QList<QUrl>(4, page));
        QVERIFY(window->isVisible());
    }

    // Under Wayland the program's own frame holds the window: readers see one
    // frame, named by the title and active with the focus, and the window
    // inside it as a plain part.
    void frameIsTheOneWindowReadersSee()
    {
        WindowHarness h;
        std::unique_ptr<QWidget> frame = platform::FrameAround(h.window.get());
        frame->show();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QAccessibleInterface *described = Described(frame.get());
        QCOMPARE(described->role(), QAccessible::Window);
        QCOMPARE(described->text(QAccessible::Name),
                 QStringLiteral("Programme de conversion rapide pour l'EURO Win 95 V2.0"));
        QVERIFY(described->state().active);
        QCOMPARE(Described(h.window.get())->role(), QAccessible::Client);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!described->state().active);
        h.window.reset();  // the window goes before its frame
    }

    // Alone, the main window is the frame.
    void mainWindowAloneIsAFrame()
    {
        WindowHarness h;
        QCOMPARE(Described(h.window.get())->role(), QAccessible::Window);
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "window_accessibility_test.moc"
