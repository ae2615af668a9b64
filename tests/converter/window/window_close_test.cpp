// Closing the window: the question when something changed, its three answers,
// and a save that fails.
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

namespace {

// A change worth saving: the destination "Mark ALLEMAND".
void ChooseDestination(const WindowHarness &h)
{
    // The change is made with keys on the focused list, as a user makes it, and the check on
    // Modified makes sure the window took it as a change, since closing asks its question only
    // then.
    QComboBox *destination = h.Combo("ComboDevDest");
    destination->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(destination, Qt::Key_Down);
    QCOMPARE(Globale().Modified, 1);
}

// The settings file the window writes in the harness's config folder; checking whether it exists
// tells whether a close saved anything.
QString SettingsFile(const QString &folder) { return folder + QStringLiteral("/Convtaux.ini"); }

} // namespace

class WindowCloseTest : public QObject {
    Q_OBJECT
private slots:
    // With nothing changed, close is accepted at once: no message box and no settings file.
    void closesWithoutQuestionWhenNothingChanged()
    {
        WindowHarness h;
        QVERIFY(h.window->close());
        QVERIFY(h.messages.empty());
        QVERIFY(!QFile::exists(SettingsFile(h.ConfigDir())));
    }

    void cancelKeepsTheWindowAndAsksAgain()
    {
        WindowHarness h;
        ChooseDestination(h);
        // Cancel refuses the close: the window stays up, Modified stays 1 and nothing is written.
        h.answer = platform::MessageAnswer::Cancel;
        QVERIFY(!h.window->close());
        QVERIFY(h.window->isVisible());
        QCOMPARE(h.messages.size(), std::size_t(1));
        QCOMPARE(h.messages[0].text, std::string(window_messages::kSaveChanges));
        QCOMPARE(h.messages[0].title, std::string("Confirm"));
        QCOMPARE(h.messages[0].icon, platform::MessageIcon::Question);
        QCOMPARE(h.messages[0].buttons, platform::MessageButtons::YesNoCancel);
        QCOMPARE(Globale().Modified, 1);
        QVERIFY(!QFile::exists(SettingsFile(h.ConfigDir())));

        // Because Modified is still 1, a second close asks the same question again, so the list of
        // messages grows to two.
        QVERIFY(!h.window->close());
        QCOMPARE(h.messages.size(), std::size_t(2));
    }

    void noSaysByeByeAndWritesNothing()
    {
        WindowHarness h;
        ChooseDestination(h);
        // No accepts the close without saving: the question is followed by a goodbye box under the
        // application title with a single Ok button.
        h.answer = platform::MessageAnswer::No;
        QVERIFY(h.window->close());
        QCOMPARE(h.messages.size(), std::size_t(2));
        QCOMPARE(h.messages[1].text, std::string(window_messages::kGoodbye));
        QCOMPARE(h.messages[1].title, std::string(kApplicationTitle));
        QCOMPARE(h.messages[1].buttons, platform::MessageButtons::Ok);
        QVERIFY(!QFile::exists(SettingsFile(h.ConfigDir())));
    }

    void yesSavesForTheNextStart()
    {
        QString folder;
        {
            WindowHarness h;
            folder = h.ConfigDir();
            ChooseDestination(h);
            QComboBox *devise = h.Combo("ComboDevise");
            devise->setFocus();
            // Ctrl+A selects the editable list's text so the typed name replaces it, and BtnApply
            // makes it the name that gets saved.
            QTest::keyClick(devise, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(devise, "Mes francs");
            QTest::mouseClick(h.Find<QPushButton>("BtnApply"), Qt::LeftButton);
            h.answer = platform::MessageAnswer::Yes;
            QVERIFY(h.window->close());
            QCOMPARE(h.messages.back().text, std::string(window_messages::kSaveChanges));
            QFile file(SettingsFile(folder));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY(text.contains("Mes francs"));
            // The rates are matched as written text, so a change in how numbers are written to the
            // file would fail these checks.
            QVERIFY(text.contains("1.95583000000079"));
            QVERIFY(text.contains("6.55956999999762"));

            // The next start, in the same folder, shows what was saved.
            ScopedEnvVar same("XDG_CONFIG_HOME", folder.toLocal8Bit());
            // Globals are loaded again from the same folder and a fresh window is built from them,
            // as the next start would do.
            InitGlobale(WindowHarness::kPointFormat);
            TEuro next(Globale(), WindowHarness::kPointFormat);
            next.show();
            next.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&next));
            QCOMPARE(next.findChild<QLabel *>("LbDevise")->text(), QStringLiteral("Mes francs"));
            QCOMPARE(next.findChild<QLabel *>("LbDevdest")->text(), QStringLiteral("Mark ALLEMAND"));
            // The saved destination comes back in its label while the list shows no selection.
            QCOMPARE(next.findChild<QComboBox *>("ComboDevDest")->currentIndex(), -1);
            QLineEdit *francs = next.findChild<QLineEdit *>("EdFrancs");
            francs->setFocus();
            // One franc typed gives "0.30" in the destination field, computed from the rates read
            // back from the file.
            QTest::keyClicks(francs, "1");
            QCOMPARE(next.findChild<QLineEdit *>("EdDevDest")->text(), QStringLiteral("0.30"));
        }
    }

    void failedSaveShowsTheErrorAndKeepsTheWindow()
    {
        // A folder below a regular file cannot be created, even by root.
        QTemporaryDir base;
        // A regular file where a folder is needed makes the config path below it impossible to
        // create, so the save is bound to fail.
        QFile blocker(base.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        WindowHarness h({}, base.filePath(QStringLiteral("not-a-folder/config")));
        ChooseDestination(h);
        h.answer = platform::MessageAnswer::Yes;
        // Yes with a failing save refuses the close and shows an error box; Modified stays 1, so
        // the change is not lost.
        QVERIFY(!h.window->close());
        QVERIFY(h.window->isVisible());
        QCOMPARE(h.LastMessage(), std::string(window_messages::kSettingsNotSaved) + ".");
        QCOMPARE(h.messages.back().icon, platform::MessageIcon::Error);
        QCOMPARE(h.messages.back().title, std::string(kApplicationTitle));
        QCOMPARE(Globale().Modified, 1);
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs each private slot as a
// test.
QTEST_MAIN(WindowCloseTest)
#include "window_close_test.moc"
