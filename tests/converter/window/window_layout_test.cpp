// The window as it comes up: controls, bounds, captions, fonts, tab order,
// accessible names, the one activation and the logo.
#include <QAccessible>
#include <QDesktopServices>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "converter/numbers/real48.h"
#include "converter/window/message_box_dialog.h"
#include "url_catcher.h"
#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // The default harness gets no setup callback, unlike the one at 47 that writes Convtaux.ini.
    // So the activated window must show the built-in defaults, with focus on EdFrancs, nothing
    // marked as changed and no message raised.
    void startsWithoutSettingsFile()
    {
        WindowHarness h;
        QVERIFY(h.activated);
        QCOMPARE(h.Find<QLabel>("LbDevise")->text(), QStringLiteral("Francs FRANCAIS"));
        QCOMPARE(h.Find<QLabel>("LbDevdest")->text(), QStringLiteral("DEVISE Destination"));
        QCOMPARE(h.Combo("ComboDevise")->currentText(), QStringLiteral("Francs FRANCAIS"));
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("6.55957"));
        // The padded placeholder goes with ComboDevDest having no current item (index -1, checked
        // at 39).
        QCOMPARE(h.Edit("EdDevDest")->text(), QStringLiteral("      NO SELECTION"));
        QCOMPARE(h.Edit("EdFrancs")->text(), QString());
        QCOMPARE(h.Edit("EdEuros")->text(), QString());
        QCOMPARE(h.Spin()->Text(), QStringLiteral("2"));
        QCOMPARE(h.Combo("ComboDevDest")->currentIndex(), -1);
        QCOMPARE(QApplication::focusWidget(), h.Edit("EdFrancs"));
        QCOMPARE(Globale().Modified, 0);
        QVERIFY(h.messages.empty());
    }

    // FFTaux holds two commas, so it is not one number. The window keeps the default currency
    // label and rate and drops the file's LabelDevise with them. LabelDevDest from the same file
    // still takes effect, which shows the file was read.
    void startsWithTheDefaultCurrencyForABadRate()
    {
        // The lambda writes Convtaux.ini into the folder the harness passes it.
        WindowHarness h([](const QString &folder) {
            QFile file(folder + QStringLiteral("/Convtaux.ini"));
            // A failing QVERIFY here returns only from the lambda. The failure is still recorded,
            // but the harness goes on to build the window.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Param]\nLabelDevise=Livre sterling\nFFTaux=6,559,57\nLabelDevDest=Mark ALLEMAND\n");
        });
        QCOMPARE(h.Find<QLabel>("LbDevise")->text(), QStringLiteral("Francs FRANCAIS"));
        QCOMPARE(h.Combo("ComboDevise")->currentText(), QStringLiteral("Francs FRANCAIS"));
        QCOMPARE(h.Find<QLabel>("LbDevdest")->text(), QStringLiteral("Mark ALLEMAND"));
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("6.55957"));
        QCOMPARE(h.Edit("EdDevDest")->text(), QStringLiteral("      NO SELECTION"));
    }

    // Each row gives a label's caption in a TEuro that was never shown and its caption in the
    // activated window. Activation drops the trailing ": " or ":" from three captions and renames
    // CHXDev. Rows where both columns match pin captions that activation must leave alone.
    void captionsBeforeAndAfterActivation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("LbDevise") << "LbDevise" << "Francs FRANCAIS: " << "Francs FRANCAIS";
        QTest::newRow("Euros") << "Euros" << "EUROS  ...... :" << "EUROS  ...... :";
        QTest::newRow("LbDevdest") << "LbDevdest" << "DEVISE Destination:" << "DEVISE Destination";
        QTest::newRow("LbArrondi") << "LbArrondi" << "Précision du calcul :" << "Précision du calcul";
        QTest::newRow("LbDevDev") << "LbDevDev"
                                  << "Arrondi conversion devise / devise = 3 chiffres après la virgule."
                                  << "Arrondi conversion devise / devise = 3 chiffres après la virgule.";
        QTest::newRow("LbSiteConnection")
            << "LbSiteConnection" << "Cliquez sur le sigle EURO pour vous connecter à notre site INTERNET"
            << "Cliquez sur le sigle EURO pour vous connecter à notre site INTERNET";
        QTest::newRow("CHXDev") << "CHXDev" << "Changer LABEL" << "Devise Principale";
        QTest::newRow("LbDEVTX") << "LbDEVTX" << "Changer TAUX" << "Changer TAUX";
        QTest::newRow("lbCHXDevdest") << "lbCHXDevdest" << "Devise Destination" << "Devise Destination";
    }
    void captionsBeforeAndAfterActivation()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, after);
        WindowHarness h;
        // The second TEuro shares Globale() and the harness's number format but is never shown, so
        // its captions are the ones set at construction.
        TEuro fresh(Globale(), WindowHarness::kPointFormat);  // never shown: not activated
        QCOMPARE(fresh.findChild<QLabel *>(name)->text(), before);
        // Find takes a const char*, so the QString row name goes through Latin-1; every name in
        // the table is ASCII.
        QCOMPARE(h.Find<QLabel>(name.toLatin1().constData())->text(), after);
    }

    // Sets the captions of a window that was never activated against the activated one. Activation
    // changes the title's suffix, rewords the logo tooltip, and loads the window icon, the logo
    // pixmap and the help button icon.
    void windowCaptionsAndOtherTexts()
    {
        WindowHarness h;
        TEuro fresh(Globale(), WindowHarness::kPointFormat);  // never shown: not activated
        QCOMPARE(fresh.windowTitle(), QStringLiteral("Programme de conversion rapide pour l'EURO Windows 3.x"));
        QCOMPARE(fresh.findChild<QLineEdit *>("EdTaux")->text(), QStringLiteral("EdTaux"));
        QCOMPARE(fresh.findChild<QLabel *>("ImgSigle")->toolTip(),
                 QStringLiteral("Clickez ICI pour vous connecter à notre SITE Internet"));
        // Before activation the seventh item reads "Fr LUXEMBOURG". After activation, index 6 of
        // the table at 111 reads "Francs LUXEMBOURG", so activation renames the list items.
        QCOMPARE(fresh.findChild<QComboBox *>("ComboDevise")->itemText(6), QStringLiteral("Fr LUXEMBOURG"));

        QCOMPARE(h.window->windowTitle(), QStringLiteral("Programme de conversion rapide pour l'EURO Win 95 V2.0"));
        QCOMPARE(h.Find<QPushButton>("BtnApply")->text(), QStringLiteral("Appliquer les modifications"));
        QCOMPARE(h.Find<QLabel>("ImgSigle")->toolTip(),
                 QStringLiteral("Cliquez sur le sigle EURO pour vous connecter à notre site INTERNET"));
        QVERIFY(!h.Find<QLabel>("PanelInfo")->text().isEmpty());
        QVERIFY(!h.window->windowIcon().isNull());
        QVERIFY(!h.Find<QLabel>("ImgSigle")->pixmap().isNull());
        QVERIFY(!h.Find<QPushButton>("BbtnHelp")->icon().isNull());
    }

    // After activation both lists must hold the same eleven names in table order. Each must show
    // all eleven at once, because maxVisibleItems equals the count.
    void listsCarryTheTableNamesAfterActivation()
    {
        const QStringList names = {"Francs FRANCAIS", "Francs BELGE",    "Mark ALLEMAND",   "Peseta ESPAGNOL",
                                   "Livre IRLANDE",   "Lire ITALIE",     "Francs LUXEMBOURG", "Florin HOLLAND",
                                   "Schill.AUTRICHE", "Escudo PORTUGAL", "Mark FINLANDAIS"};
        WindowHarness h;
        for (const char *comboName : {"ComboDevise", "ComboDevDest"}) {
            QComboBox *combo = h.Combo(comboName);
            QCOMPARE(combo->count(), 11);
            for (int i = 0; i < 11; ++i)
                QCOMPARE(combo->itemText(i), names[i]);
            QCOMPARE(combo->maxVisibleItems(), 11);
        }
        // Only the main currency list takes typed text; the destination list can only be picked
        // from.
        QVERIFY(h.Combo("ComboDevise")->isEditable());
        QVERIFY(!h.Combo("ComboDevDest")->isEditable());
        // Renaming the items leaves the typed label alone.
        QCOMPARE(h.Combo("ComboDevise")->currentText(), QStringLiteral("Francs FRANCAIS"));
    }

    // Parent-relative x, y, width and height of each control as constructed. PanelInfo spans x 0
    // to 430, the full window width checked at 169, and its bottom edge is 289 + 18 = 307, the
    // window height. The three amount edits share x 264 and width 153 and sit 32 pixels apart (16,
    // 48, 80).
    void controlBounds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("Bevel1") << "Bevel1" << QRect(8, 8, 417, 145);
        QTest::newRow("LbDevise") << "LbDevise" << QRect(16, 19, 222, 20);
        QTest::newRow("Euros") << "Euros" << QRect(16, 52, 196, 20);
        QTest::newRow("LbDevdest") << "LbDevdest" << QRect(16, 84, 248, 20);
        QTest::newRow("EdFrancs") << "EdFrancs" << QRect(264, 16, 153, 24);
        QTest::newRow("EdEuros") << "EdEuros" << QRect(264, 48, 153, 24);
        QTest::newRow("EdDevDest") << "EdDevDest" << QRect(264, 80, 153, 24);
        QTest::newRow("BbtnHelp") << "BbtnHelp" << QRect(40, 112, 33, 25);
        QTest::newRow("LbArrondi") << "LbArrondi" << QRect(104, 114, 131, 17);
        QTest::newRow("SpinEdArrondi") << "SpinEdArrondi" << QRect(368, 110, 49, 26);
        QTest::newRow("LbDevDev") << "LbDevDev" << QRect(104, 135, 255, 11);
        QTest::newRow("LbSiteConnection") << "LbSiteConnection" << QRect(5, 154, 251, 10);
        QTest::newRow("ImgSigle") << "ImgSigle" << QRect(8, 176, 73, 73);
        QTest::newRow("CHXDev") << "CHXDev" << QRect(88, 168, 104, 16);
        QTest::newRow("ComboDevise") << "ComboDevise" << QRect(264, 160, 153, 24);
        QTest::newRow("LbDEVTX") << "LbDEVTX" << QRect(88, 200, 96, 16);
        QTest::newRow("EdTaux") << "EdTaux" << QRect(264, 192, 153, 24);
        QTest::newRow("lbCHXDevdest") << "lbCHXDevdest" << QRect(88, 232, 144, 16);
        QTest::newRow("ComboDevDest") << "ComboDevDest" << QRect(264, 224, 153, 22);
        QTest::newRow("BtnApply") << "BtnApply" << QRect(88, 256, 265, 25);
        QTest::newRow("PanelInfo") << "PanelInfo" << QRect(0, 289, 430, 18);
    }
    void controlBounds()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        WindowHarness h;  // settings of its own
        TEuro fresh(Globale(), WindowHarness::kPointFormat);  // never shown: the layout as created
        // QVERIFY comes first so that a misspelt name fails the row instead of dereferencing null.
        // fresh is never shown, so no activation step has moved the control.
        QWidget *control = fresh.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), bounds);
    }

    // The window cannot be resized because its minimum and maximum sizes equal its size of 430 by
    // 307. It also opens at a fixed position.
    void windowIsFixedAndPlaced()
    {
        WindowHarness h;
        QCOMPARE(h.window->objectName(), QStringLiteral("Euro"));
        QCOMPARE(h.window->size(), QSize(430, 307));
        QCOMPARE(h.window->minimumSize(), QSize(430, 307));
        QCOMPARE(h.window->maximumSize(), QSize(430, 307));
        QCOMPARE(h.window->pos(), QPoint(196, 103));
        // What the window manager is told: minimise and close, no maximise.
        const Qt::WindowFlags flags = h.window->windowFlags();
        // With CustomizeWindowHint set, only the hints listed in the flags give title-bar buttons.
        // Without it, leaving out the maximise hint would not remove that button.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    // Each row is named after the face the control asks for. It gives a control using that face
    // and the Liberation family, pixel size, bold and underline that QFontInfo must report.
    void fontsMapToLinuxFaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        QTest::newRow("Courier") << "LbDevise" << "Liberation Mono" << 20 << true << false;
        QTest::newRow("Courier New") << "CHXDev" << "Liberation Mono" << 13 << true << true;
        QTest::newRow("Times New Roman") << "LbArrondi" << "Liberation Serif" << 15 << true << false;
        QTest::newRow("Small Fonts 9") << "LbDevDev" << "Liberation Sans" << 9 << false << false;
        QTest::newRow("Small Fonts 8") << "LbSiteConnection" << "Liberation Sans" << 8 << false << false;
        QTest::newRow("System bold") << "BtnApply" << "Liberation Sans" << 13 << true << false;
        QTest::newRow("System") << "EdFrancs" << "Liberation Sans" << 13 << false << false;
    }
    void fontsMapToLinuxFaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(bool, underline);
        WindowHarness h;
        QWidget *control = h.window->findChild<QWidget *>(name);
        // QFontInfo describes the font actually matched, not the one requested, so a row also
        // fails when the Liberation face is not installed.
        const QFontInfo info(control->font());
        QCOMPARE(info.family(), family);
        QCOMPARE(info.pixelSize(), pixelSize);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.underline(), underline);
    }

    // The list begins and ends with SpinEdArrondi, so the nine Tab presses from index 1 also check
    // that focus wraps round to the start.
    void tabWalksTheControlsInOrder()
    {
        WindowHarness h;
        const QStringList order = {"SpinEdArrondi", "ComboDevise", "BbtnHelp",  "BtnApply",    "EdTaux",
                                   "EdFrancs",      "EdEuros",     "EdDevDest", "ComboDevDest", "SpinEdArrondi"};
        h.Spin()->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < order.size(); ++i) {
            // Each Tab goes to whatever holds focus at that moment, since focus moves with every
            // press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // The combo box's own edit carries the focus for it.
            while (focused && focused->objectName().isEmpty())
                focused = focused->parentWidget();
            // The climb stops at the first ancestor with a name; if none has one, focused ends
            // null and the check fails.
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), order[i]);
        }
    }

    // Checks fixed names for two edits and the spin box, then that every listed control has some
    // name. EdDevDest's name follows the chosen destination: ComboDevDest starts at index -1, and
    // Down moves it to index 0, "Francs FRANCAIS".
    void everyControlHasAnAccessibleName()
    {
        WindowHarness h;
        QCOMPARE(h.Edit("EdEuros")->accessibleName(), QStringLiteral("Euros"));
        // EdFrancs is named after the LbDevise caption seen at 31.
        QCOMPARE(h.Edit("EdFrancs")->accessibleName(), QStringLiteral("Francs FRANCAIS"));
        QVERIFY(h.Spin()->accessibleName().contains(QStringLiteral("décimales")));
        for (const char *name : {"Bevel1", "EdFrancs", "EdEuros", "EdDevDest", "BbtnHelp", "SpinEdArrondi",
                                 "ImgSigle", "ComboDevise", "EdTaux", "ComboDevDest"})
            QVERIFY2(!h.Find<QWidget>(name)->accessibleName().isEmpty(), name);
        // A label's own text is its name; the fields beside labels follow their captions.
        h.Combo("ComboDevDest")->setFocus();
        // The key goes to the combo after it takes focus, so the change arrives the way a keyboard
        // user would make it.
        QTest::keyClick(h.Combo("ComboDevDest"), Qt::Key_Down);
        QCOMPARE(h.Edit("EdDevDest")->accessibleName(), QStringLiteral("Francs FRANCAIS"));
    }

    // What a screen reader reads, through Qt's descriptions (the same read
    // over the accessibility bus: converter_screen_reader_test).
    void screenReaderDescriptions()
    {
        WindowHarness h;
        // describe looks up Qt's accessibility interface for a named control, which is what
        // assistive tools read.
        const auto describe = [&h](const char *name) {
            return QAccessible::queryAccessibleInterface(h.Find<QWidget>(name));
        };
        QCOMPARE(QAccessible::queryAccessibleInterface(h.window.get())->role(), QAccessible::Window);

        // The interface is fetched once and read again after typing 5. It must therefore report
        // the spin's live value and its range of 0 to 12.
        auto *spin = describe("SpinEdArrondi")->valueInterface();
        QVERIFY(spin);
        QCOMPARE(spin->currentValue().toInt(), 2);
        QCOMPARE(spin->minimumValue().toInt(), 0);
        QCOMPARE(spin->maximumValue().toInt(), 12);
        h.TypeDecimals(QStringLiteral("5"));
        QCOMPARE(spin->currentValue().toInt(), 5);

        // Each combo must have the ComboBox role and exactly one Label relation, pointing at the
        // label beside it. Its accessible name is "Devise principale", while the CHXDev caption
        // after activation is "Devise Principale", so the name is not just the caption text.
        for (const auto &[list, label, name] :
             {std::tuple{"ComboDevise", "CHXDev", "Devise principale"},
              std::tuple{"ComboDevDest", "lbCHXDevdest", "Devise destination"}}) {
            QAccessibleInterface *combo = describe(list);
            QCOMPARE(combo->role(), QAccessible::ComboBox);
            QCOMPARE(combo->text(QAccessible::Name), QString::fromUtf8(name));
            const auto labels = combo->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels[0].first->object(), h.Find<QObject>(label));
        }
        // The main list's Value is its current text, while its Name stays fixed. Its inner line
        // edit carries the same name but is not focusable, so focus stays on the combo.
        QCOMPARE(describe("ComboDevise")->text(QAccessible::Value), QStringLiteral("Francs FRANCAIS"));
        QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(h.Combo("ComboDevise")->lineEdit());
        QCOMPARE(inner->text(QAccessible::Name), QStringLiteral("Devise principale"));
        QVERIFY(!inner->state().focusable);

        // The destination field is read-only but still offers a text interface; text(0, -1) asks
        // for the whole text.
        QAccessibleInterface *destination = describe("EdDevDest");
        QVERIFY(destination->state().readOnly);
        QVERIFY(!destination->state().editable);
        QVERIFY(destination->textInterface());
        QCOMPARE(destination->textInterface()->text(0, -1), QStringLiteral("      NO SELECTION"));

        // Both PanelInfo's accessible name and its full text, read up to characterCount, must
        // equal what the label shows.
        QAccessibleInterface *info = describe("PanelInfo");
        const QString shown = h.Find<QLabel>("PanelInfo")->text();
        QCOMPARE(info->text(QAccessible::Name), shown);
        QVERIFY(info->textInterface());
        QCOMPARE(info->textInterface()->text(0, info->textInterface()->characterCount()), shown);
    }

    // Activation work must not run again when the window regains activation. The typed rate and
    // the renamed CHXDev caption must survive being reactivated after another window and after a
    // modal box.
    void activationRunsOnlyOnce()
    {
        WindowHarness h;
        QLineEdit *rate = h.Edit("EdTaux");
        rate->setFocus();
        QTest::keyClick(rate, Qt::Key_End);  // the rate shows from its start
        // With the cursor at the end, "7" is appended: 6.55957 becomes 6.559577.
        QTest::keyClicks(rate, "7");
        QCOMPARE(rate->text(), QStringLiteral("6.559577"));

        // Another program's window takes the focus, then ours gets it back.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QCOMPARE(rate->text(), QStringLiteral("6.559577"));

        // A real modal box of the program, closed with Escape.
        platform::ScopedMessageHandler dialogs(ShowMessageDialog);
        // ShowMessage does not return until its box closes. A zero-delay timer queued before the
        // call therefore fires inside the box's modal loop and presses Escape there.
        QTimer::singleShot(0, [] {
            QWidget *box = QApplication::activeModalWidget();
            if (box)
                QTest::keyClick(box, Qt::Key_Escape);
        });
        platform::ShowMessage(window_messages::kGoodbye);
        h.window->activateWindow();  // the offscreen platform hands activation back on request only
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QCOMPARE(rate->text(), QStringLiteral("6.559577"));
        QCOMPARE(h.Find<QLabel>("CHXDev")->text(), QStringLiteral("Devise Principale"));
    }

    // The UrlCatcher exists before the window. A single click on the logo must request exactly one
    // URL, equal to the CONVTAUX_WEB_ADDRESS string.
    void logoOpensTheWebAddress()
    {
        UrlCatcher urls;
        WindowHarness h;
        QTest::mouseClick(h.Find<QLabel>("ImgSigle"), Qt::LeftButton);
        QCOMPARE(urls.urls.size(), 1);
        QCOMPARE(urls.urls[0], QUrl(QStringLiteral(CONVTAUX_WEB_ADDRESS)));
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
