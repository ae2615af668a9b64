// The key filter of the amount and rate fields, the separators of the user's
// locale, the main-currency combo box, applying a label and a rate, and the
// decimals spin edit.
#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>
#include <QWheelEvent>
#include <QLabel>
#include <QPushButton>
#include <clocale>

#include "converter/legal/currencies.h"
#include "converter/numbers/real48.h"
#include "converter/window/message_box_dialog.h"
#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

namespace {

// The name of a currency as the table gives it.
QString NameInTable(const char *code)
{
    // The code must be in the table, because the result of FindCurrency is dereferenced without a
    // check.
    const std::string_view name = Currency(*FindCurrency(code)).Name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The message is held as a std::string so QCOMPARE can compare it with the recorded message text.
const std::string kNotANumber = window_messages::kNotANumber;

// Clicks Apply with the mouse, which is how these tests submit a label and a rate.
void PressApply(const WindowHarness &h) { QTest::mouseClick(h.Find<QPushButton>("BtnApply"), Qt::LeftButton); }

// Runs the window under a real locale of the C library, as a user's session
// would set it, and announces the change to the window.
class ScopedUserLocale {
public:
    // env_ is built first, so LC_ALL already names the locale. The current C locale name is copied
    // because the string setlocale returns may be overwritten by the next call.
    explicit ScopedUserLocale(const char *name) : env_("LC_ALL", name), saved_(std::setlocale(LC_ALL, nullptr))
    {
        // An empty name makes the C library take the locale from the environment, here LC_ALL.
        std::setlocale(LC_ALL, "");
    }
    // The destructor body restores the C locale first, and env_ puts LC_ALL back afterwards when
    // the members are destroyed.
    ~ScopedUserLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    ScopedEnvVar env_;
    std::string saved_;
};

} // namespace

class WindowInputTest : public QObject {
    Q_OBJECT
private slots:
    // Each row sends one key to a field holding 12. The filter must refuse it, keep the text and
    // report exactly once.
    void refusedCharacters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("letter in euros") << "EdEuros" << int(Qt::Key_A) << 0;
        QTest::newRow("space in francs") << "EdFrancs" << int(Qt::Key_Space) << 0;
        QTest::newRow("minus in francs") << "EdFrancs" << int(Qt::Key_Minus) << 0;
        QTest::newRow("plus in rate") << "EdTaux" << int(Qt::Key_Plus) << 0;
        QTest::newRow("Enter in euros") << "EdEuros" << int(Qt::Key_Return) << 0;
        QTest::newRow("Ctrl+V in francs") << "EdFrancs" << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("e in rate") << "EdTaux" << int(Qt::Key_E) << 0;
    }
    void refusedCharacters()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        WindowHarness h;
        QLineEdit *edit = h.Edit(field.toLatin1().constData());
        edit->setFocus();
        // setText puts 12 in without passing through the key filter.
        edit->setText(QStringLiteral("12"));
        // The text a real keyboard sends with the key.
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // keyToAscii gives 0 for a key with no character, and then the event carries no text.
        // Shift upper-cases the character, as a keyboard would.
        QString text = QTest::keyToAscii(Qt::Key(key)) ? QString(QChar(QTest::keyToAscii(Qt::Key(key)))) : QString();
        if (mods.testFlag(Qt::ShiftModifier))
            text = text.toUpper();
        // Click sends both a press and a release.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, mods);
        QCOMPARE(edit->text(), QStringLiteral("12"));
        // The press and release pair produces exactly one box, showing the not-a-number message
        // with the application title and an Ok button.
        QCOMPARE(h.messages.size(), std::size_t(1));
        QCOMPARE(h.messages[0].text, kNotANumber);
        QCOMPARE(h.messages[0].title, std::string(kApplicationTitle));
        QCOMPARE(h.messages[0].buttons, platform::MessageButtons::Ok);
    }

    // A key held with Alt, Ctrl or Meta (Super) is a shortcut: it types
    // nothing, digits included, and says nothing.  The text is what a real
    // keyboard sends with it.
    void shortcutKeysTypeNothing_data()
    {
        // Each row carries the printable text a keyboard sends with the modifiers held, so the
        // field receives text it must still drop.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("Alt+1 in francs") << "EdFrancs" << int(Qt::Key_1) << int(Qt::AltModifier) << "1";
        QTest::newRow("Super+1 in euros") << "EdEuros" << int(Qt::Key_1) << int(Qt::MetaModifier) << "1";
        QTest::newRow("Ctrl+Alt+1 in rate") << "EdTaux" << int(Qt::Key_1)
                                            << int(Qt::ControlModifier | Qt::AltModifier) << "1";
        QTest::newRow("Alt+keypad 2 in francs") << "EdFrancs" << int(Qt::Key_2)
                                                << int(Qt::AltModifier | Qt::KeypadModifier) << "2";
        QTest::newRow("Ctrl+5 in euros") << "EdEuros" << int(Qt::Key_5) << int(Qt::ControlModifier) << "5";
        QTest::newRow("Alt+. in rate") << "EdTaux" << int(Qt::Key_Period) << int(Qt::AltModifier) << ".";
        QTest::newRow("Alt+a in francs") << "EdFrancs" << int(Qt::Key_A) << int(Qt::AltModifier) << "a";
        QTest::newRow("Alt+Shift+z in euros") << "EdEuros" << int(Qt::Key_Z)
                                              << int(Qt::AltModifier | Qt::ShiftModifier) << "Z";
        QTest::newRow("Super+q in rate") << "EdTaux" << int(Qt::Key_Q) << int(Qt::MetaModifier) << "q";
    }
    void shortcutKeysTypeNothing()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        WindowHarness h;
        QLineEdit *edit = h.Edit(field.toLatin1().constData());
        edit->setFocus();
        edit->setText(QStringLiteral("12"));
        // Digits pass the filter on their own, yet with a shortcut modifier they are dropped
        // without a message.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QVERIFY(h.messages.empty());
    }

    // AltGr types a character of its own, which the filter judges like any
    // other: on X11 and Wayland AltGr sets no Qt modifier; a keyboard that
    // reports it as Ctrl+Alt types a character the key does not name.
    void altGrCharactersGoThroughTheFilter_data()
    {
        // Both rows carry the same character as their text, and the field refuses it once either
        // way.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("AltGr+e as X11 sends it (the key is the character)") << 0x20AC << 0 << "€";
        // Here the key code names E while the text carries another character.
        QTest::newRow("AltGr+e as Ctrl+Alt") << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "€";
    }
    void altGrCharactersGoThroughTheFilter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        WindowHarness h;
        QLineEdit *francs = h.Edit("EdFrancs");
        francs->setFocus();
        francs->setText(QStringLiteral("12"));
        // The event is refused with one not-a-number message, and the field keeps 12.
        QTest::sendKeyEvent(QTest::Click, francs, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(francs->text(), QStringLiteral("12"));
        QCOMPARE(h.messages.size(), std::size_t(1));
        QCOMPARE(h.messages[0].text, kNotANumber);
    }

    void backspaceAndDigitsPassSilently()
    {
        WindowHarness h;
        QLineEdit *euros = h.Edit("EdEuros");
        // All ten digits pass silently.
        WindowHarness::Type(euros, "1234567890");
        QCOMPARE(euros->text(), QStringLiteral("1234567890"));
        QTest::keyClick(euros, Qt::Key_Backspace);
        QCOMPARE(euros->text(), QStringLiteral("123456789"));
        // Keys that type nothing go to the field as they are.
        QTest::keyClick(euros, Qt::Key_Home);
        // Home moves the cursor to the start, so Delete removes the leading 1.
        QTest::keyClick(euros, Qt::Key_Delete);
        QCOMPARE(euros->text(), QStringLiteral("23456789"));
        QVERIFY(h.messages.empty());
    }

    void separatorsUnderAPointLocale()
    {
        WindowHarness h;
        QLineEdit *francs = h.Edit("EdFrancs");
        // Under the point format, a typed comma is entered as the decimal point.
        WindowHarness::Type(francs, "1,5");
        QCOMPARE(francs->text(), QStringLiteral("1.5"));
        // The second separator is let into the text. The parse then fails, and the message quotes
        // the whole text.
        WindowHarness::Type(francs, ".");
        QCOMPARE(francs->text(), QStringLiteral("1.5."));
        QCOMPARE(h.LastMessage(), std::string("'1.5.' is not a valid floating point value."));
    }

    void separatorsUnderTheFrenchLocale()
    {
        WindowHarness h;
        {
            // The fr_FR.UTF-8 locale must exist on the machine. The LocaleChange event makes the
            // window read the separators again, so the comma becomes its decimal separator.
            ScopedUserLocale french("fr_FR.UTF-8");
            QEvent change(QEvent::LocaleChange);
            QCoreApplication::sendEvent(h.window.get(), &change);
            QCOMPARE(h.window->Format().decimalSeparator, ',');

            QLineEdit *francs = h.Edit("EdFrancs");
            WindowHarness::Type(francs, "12.5");
            // The typed point becomes the locale's comma, and the result 1,91 is written with a
            // comma too.
            QCOMPARE(francs->text(), QStringLiteral("12,5"));
            QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("1,91"));
            // The click empties the fields before the comma amount is typed.
            WindowHarness::ClickInto(francs);
            WindowHarness::Type(francs, "1,5");
            QCOMPARE(francs->text(), QStringLiteral("1,5"));
            QVERIFY(h.messages.empty());

            // Picking a currency shows its rate with the comma.
            QComboBox *devise = h.Combo("ComboDevise");
            devise->setFocus();
            // One Down picks the next currency, and its rate is written with the comma.
            QTest::keyClick(devise, Qt::Key_Down);
            QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("6,55957"));

            // The spin edit follows the window's separators: the comma goes
            // in, the full stop is dropped.
            SpinEdit *spin = h.Spin();
            spin->setFocus();
            QTest::keyClick(spin, Qt::Key_End);
            // After End, the point is dropped and the comma is appended to the 2 decimals.
            QTest::keyClick(spin, Qt::Key_Period);
            QTest::keyClick(spin, Qt::Key_Comma);
            QCOMPARE(spin->Text(), QStringLiteral("2,"));
        }
        // This event is sent after the scope has restored the C locale, so the window reads that
        // restored locale for the rest of the harness's life.
        QEvent back(QEvent::LocaleChange);
        QCoreApplication::sendEvent(h.window.get(), &back);
    }

    void typingALabelLeavesTheRate()
    {
        WindowHarness h;
        QComboBox *devise = h.Combo("ComboDevise");
        QLineEdit *rate = h.Edit("EdTaux");
        devise->setFocus();
        QTest::keyClick(devise, Qt::Key_End);
        // End then 2 appends to the editable label. Typing changes neither the rate nor
        // DeviseTyped.
        QTest::keyClicks(devise, "2");
        QCOMPARE(devise->currentText(), QStringLiteral("Francs FRANCAIS2"));
        QCOMPARE(rate->text(), QStringLiteral("6.55957"));
        QCOMPARE(Globale().DeviseTyped, 0);

        // Picking "Lire ITALIE" (the sixth item) from the list shows its rate.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(devise, Qt::Key_Down);
        // Each Down is a pick that writes the chosen currency's rate. The Up presses below step
        // back and write the rates of the items before it.
        QCOMPARE(devise->currentText(), QStringLiteral("Lire ITALIE"));
        QCOMPARE(rate->text(), QStringLiteral("1936.27000"));
        QTest::keyClick(devise, Qt::Key_Up);
        QCOMPARE(rate->text(), QStringLiteral("0.78756"));
        QTest::keyClick(devise, Qt::Key_Up);
        QCOMPARE(rate->text(), QStringLiteral("166.38600"));
        QVERIFY(h.messages.empty());
    }

    void pickingWithTheMouseFromTheDroppedList()
    {
        WindowHarness h;
        // The lambda clicks near the right edge to open the list and waits for it, then clicks the
        // row's centre and waits for the list to close.
        const auto pick = [](QComboBox *combo, int row) {
            combo->setFocus();
            QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 8, combo->height() / 2));
            QAbstractItemView *list = combo->view();
            QTRY_VERIFY(list->isVisible());
            // The list takes no click within a double-click time of opening.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            const QRect item = list->visualRect(list->model()->index(row, 0));
            // The test requires each list row to be 16 pixels high.
            QCOMPARE(item.height(), 16);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QTRY_VERIFY(!list->isVisible());
        };
        // Row 5 of the main list is ITL, whose rate fills EdTaux. Row 2 of the destination list is
        // DEM, and that pick sets 3 decimals.
        pick(h.Combo("ComboDevise"), 5);
        QCOMPARE(h.Combo("ComboDevise")->currentText(), NameInTable("ITL"));
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("1936.27000"));
        pick(h.Combo("ComboDevDest"), 2);
        QCOMPARE(h.Find<QLabel>("LbDevdest")->text(), NameInTable("DEM"));
        QCOMPARE(h.Spin()->Text(), QStringLiteral("3"));
        QVERIFY(h.messages.empty());
    }

    void enterInTheComboSkipsTheNextPick()
    {
        WindowHarness h;
        QComboBox *devise = h.Combo("ComboDevise");
        QLineEdit *rate = h.Edit("EdTaux");
        devise->setFocus();
        // Return in the combo sets DeviseTyped to 1 and leaves the label as it is.
        QTest::keyClick(devise, Qt::Key_Return);
        QCOMPARE(Globale().DeviseTyped, 1);
        QCOMPARE(devise->currentText(), QStringLiteral("Francs FRANCAIS"));
        QTest::keyClick(devise, Qt::Key_Down);  // this pick only resets the flag
        QCOMPARE(rate->text(), QStringLiteral("6.55957"));
        QCOMPARE(Globale().DeviseTyped, 0);
        QTest::keyClick(devise, Qt::Key_Down);
        // With the flag cleared, the next Down writes the rate of the item it reaches.
        QCOMPARE(rate->text(), QStringLiteral("40.33990"));
    }

    void deleteKeyInTheComboLeavesTheRate()
    {
        WindowHarness h;
        QComboBox *devise = h.Combo("ComboDevise");
        devise->setFocus();
        QTest::keyClick(devise, Qt::Key_Down);
        QTest::keyClick(devise, Qt::Key_Down);
        // Two Downs reach the item with the rate 40.33990.
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("40.33990"));
        // Type sets the focus without moving the cursor, so the 1 lands in front of 40.33990.
        WindowHarness::Type(h.Edit("EdTaux"), "1");
        devise->setFocus();
        QTest::keyClick(devise, Qt::Key_Home);
        QTest::keyClick(devise, Qt::Key_Delete);
        // Home and Delete remove the first letter of the label, and editing the label writes no
        // rate.
        QCOMPARE(devise->currentText(), QStringLiteral("rancs BELGE"));
        // The rate shown by the pick has its cursor at the start.
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("140.33990"));
    }

    void applyingALabelAndARate()
    {
        WindowHarness h;
        QComboBox *devise = h.Combo("ComboDevise");
        devise->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(devise, Qt::Key_Down);
        // Three Downs reach the item rated 1.95583.
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("1.95583"));
        // Ctrl+A selects the label so the typed text replaces it.
        QTest::keyClick(devise, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(devise, "Mon mark");
        PressApply(h);

        // Apply records the accepted message, stores the label and rate, and marks the settings
        // modified. The francs field's accessible name follows the label.
        QCOMPARE(h.LastMessage(), std::string(window_messages::kRateAccepted));
        QCOMPARE(h.messages.back().title, std::string(kApplicationTitle));
        QCOMPARE(h.Find<QLabel>("LbDevise")->text(), QStringLiteral("Mon mark"));
        QCOMPARE(Globale().LabelDevise, std::string("Mon mark"));
        // The stored rate is compared byte for byte in its six-byte form.
        QCOMPARE(Globale().FFTaux.bytes, (std::array<std::uint8_t, 6>{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}));
        QCOMPARE(Globale().Modified, 1);
        QCOMPARE(h.Edit("EdFrancs")->accessibleName(), QStringLiteral("Mon mark"));

        // The next key release uses the new rate.
        WindowHarness::Type(h.Edit("EdEuros"), "1");
        // 1 euro at 1.95583 and 2 decimals gives 1.96 francs.
        QCOMPARE(h.Edit("EdFrancs")->text(), QStringLiteral("1.96"));
    }

    void badRatesChangeNothing_data()
    {
        QTest::addColumn<QString>("rate");
        // The rows are texts the rate parse refuses: a second separator, a value too large for the
        // Real48 rate, and nothing at all.
        QTest::newRow("two separators") << "1.2.3";
        QTest::newRow("too large for the rate format") << "1000000000000000000000000000000000000000";
        QTest::newRow("empty") << "";
    }
    void badRatesChangeNothing()
    {
        QFETCH(QString, rate);
        WindowHarness h;
        QLineEdit *edit = h.Edit("EdTaux");
        edit->setFocus();
        edit->selectAll();
        // Select-all and Backspace empty the rate so the row's text stands alone. The text passes
        // the key filter, as the comparison below checks.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, rate);
        QCOMPARE(edit->text(), rate);
        QComboBox *devise = h.Combo("ComboDevise");
        devise->setFocus();
        // An X typed into the label shows that a refused rate leaves the label unapplied too.
        QTest::keyClicks(devise, "X");
        const Real48 before = Globale().FFTaux;
        PressApply(h);
        // After the refusal, the stored rate, the label and LbDevise are as before, and Modified
        // stays 0.
        QCOMPARE(h.LastMessage(), std::string(window_messages::kRateRefused));
        QCOMPARE(Globale().FFTaux, before);
        QCOMPARE(Globale().LabelDevise, std::string("Francs FRANCAIS"));
        QCOMPARE(h.Find<QLabel>("LbDevise")->text(), QStringLiteral("Francs FRANCAIS"));
        QCOMPARE(Globale().Modified, 0);
    }

    void spinEditReadsItsText_data()
    {
        // The columns are what is typed, the value read while the spin edit keeps the focus, the
        // text left after focus out, and the value then. Out-of-range values read as typed until
        // focus out, then become 12 or 0. An empty text or a lone sign reads as 0 but stays, and
        // an alt: prefix sends each character with Alt, which types nothing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("whileFocused");
        QTest::addColumn<QString>("afterFocusOut");
        QTest::addColumn<int>("valueAfter");
        QTest::newRow("in range") << "5" << 5 << "5" << 5;
        QTest::newRow("above the maximum") << "15" << 15 << "12" << 12;
        QTest::newRow("below the minimum") << "-1" << -1 << "0" << 0;
        QTest::newRow("empty") << "" << 0 << "" << 0;
        QTest::newRow("sign alone") << "+" << 0 << "+" << 0;
        QTest::newRow("letters dropped") << "a7b" << 7 << "7" << 7;
        QTest::newRow("plus sign") << "+7" << 7 << "+7" << 7;
        QTest::newRow("Alt with letters") << "alt:az" << 0 << "" << 0;
        QTest::newRow("Alt with a digit") << "alt:5" << 0 << "" << 0;
    }
    void spinEditReadsItsText()
    {
        QFETCH(QString, typed);
        QFETCH(int, whileFocused);
        QFETCH(QString, afterFocusOut);
        QFETCH(int, valueAfter);
        WindowHarness h;
        SpinEdit *spin = h.Spin();
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Backspace);
        if (typed.startsWith(QLatin1String("alt:"))) {
            // Qt::Key codes for digits and letters equal the ASCII code of the digit and of the
            // upper-case letter, hence the toUpper.
            for (QChar c : typed.mid(4))
                QTest::sendKeyEvent(QTest::Click, spin, c.isDigit() ? Qt::Key(c.unicode()) : Qt::Key(c.toUpper().unicode()),
                                    QString(c), Qt::AltModifier);
        } else {
            QTest::keyClicks(spin, typed);
        }
        // While the spin edit is focused, its value and the window's decimals follow the text
        // unclamped, 15 or -1 included.
        QCOMPARE(spin->Value(), whileFocused);
        QCOMPARE(h.window->DecimalsCount(), whileFocused);
        // Leaving the spin edit writes the clamped value back into its text.
        h.Edit("EdFrancs")->setFocus();
        QCOMPARE(spin->Text(), afterFocusOut);
        QCOMPARE(spin->Value(), valueAfter);
    }

    void spinEditArrowsStepWithinBounds()
    {
        WindowHarness h;
        SpinEdit *spin = h.Spin();
        spin->setFocus();
        // From the starting 2, one Up gives 3. Further presses stop at 12 going up and at 0 going
        // down.
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->Text(), QStringLiteral("3"));
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->Text(), QStringLiteral("12"));
        for (int i = 0; i < 14; ++i)
            QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->Text(), QStringLiteral("0"));
        // From a typed "15", still focused, a step lands inside the bounds.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, "15");
        // Down from the typed 15 clamps to 12 rather than stepping to 14.
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->Text(), QStringLiteral("12"));
    }

    void spinEditDropsEnterAndTakesTheSeparator()
    {
        WindowHarness h;
        SpinEdit *spin = h.Spin();
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_End);
        // Return is dropped. Under the point format the point is taken and the comma dropped,
        // giving 2.
        QTest::keyClick(spin, Qt::Key_Return);
        QTest::keyClick(spin, Qt::Key_Period);
        QTest::keyClick(spin, Qt::Key_Comma);
        QCOMPARE(spin->Text(), QStringLiteral("2."));
        QCOMPARE(spin->Value(), 0);  // not an integer: reads as the minimum
        h.Edit("EdFrancs")->setFocus();
        // Focus out keeps 2. as it stands and shows no message.
        QCOMPARE(spin->Text(), QStringLiteral("2."));
        QVERIFY(h.messages.empty());
    }

    // A message box closed by a key press: its release reaches the field
    // that gets the focus back, and must run nothing there.  Real dialogs,
    // keys sent to whatever has the focus, as a user's keyboard does.
    void keyClosingABoxRunsNothingInTheField_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("key");
        QTest::newRow("Enter on the error box") << "error" << int(Qt::Key_Return);
        QTest::newRow("Escape on the error box") << "error" << int(Qt::Key_Escape);
        QTest::newRow("Escape on Confirm with a zero rate") << "confirm" << int(Qt::Key_Escape);
    }
    void keyClosingABoxRunsNothingInTheField()
    {
        QFETCH(QString, scenario);
        QFETCH(int, key);
        WindowHarness h;
        std::vector<std::string> shown;
        // This replaces the harness's recorder for the test, so real dialogs open and the text of
        // every box shown is counted.
        platform::ScopedMessageHandler dialogs([&](const platform::MessageRequest &request) {
            shown.push_back(request.text);
            return ShowMessageDialog(request);
        });
        // The user: whenever a box is up, presses the key on it.
        QTimer user;
        // The timer sends only a press, leaving the release to be sent later to the field that
        // gets the focus back.
        QObject::connect(&user, &QTimer::timeout, [key] {
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyPress(box, Qt::Key(key));
        });
        // The timer fires every 10 ms, so the key is pressed soon after a modal box opens.
        user.start(10);

        QLineEdit *francs = h.Edit("EdFrancs");
        francs->setFocus();
        if (scenario == QLatin1String("error")) {
            // 1. is valid on its own. The second point's press and release give 1.., whose error
            // box opens and is then closed by the timer's key.
            QTest::keyClicks(francs, "1.");
            QTest::keyPress(francs, Qt::Key_Period);
            QTest::keyRelease(francs, Qt::Key_Period);  // "1..": the error box, closed by the key
        } else {
            // Francs holds 0, the rate is reset and Modified is set. close() returns false because
            // the Escape press cancels the Confirm box.
            francs->setText(QStringLiteral("0"));
            Globale().FFTaux = Real48{};
            Globale().Modified = 1;
            QVERIFY(!h.window->close());                 // Confirm, cancelled by the key
        }
        const std::size_t boxes = shown.size();
        // Exactly one box opened.
        QCOMPARE(boxes, std::size_t(1));
        // The window manager gives the window back its focus (offscreen has none).
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(francs));
        // The release that missed the box now reaches francs, and it must open no second box.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));
        // The wait leaves time for any box the release could bring up.
        QTest::qWait(50);
        user.stop();
        QCOMPARE(shown.size(), boxes);
    }

    // The wheel over a closed combo box without the focus changes nothing;
    // with the focus it steps through the list as Qt's combo boxes do.
    void wheelOverAComboBox_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<bool>("focused");
        QTest::newRow("destination, no focus") << "ComboDevDest" << false;
        QTest::newRow("main currency, no focus") << "ComboDevise" << false;
        QTest::newRow("destination, focused") << "ComboDevDest" << true;
    }

    // The same for the decimals spin edit (the real X wheel over its inner
    // edit: converter_real_window_test).
    void wheelOverTheSpinEdit_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("no focus") << false;
        QTest::newRow("focused") << true;
    }
    void wheelOverTheSpinEdit()
    {
        QFETCH(bool, focused);
        WindowHarness h;
        SpinEdit *spin = h.Spin();
        // The spin edit's focus policy lacks WheelFocus, so the wheel cannot give it the focus on
        // its way.
        QVERIFY((spin->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
        if (focused)
            spin->setFocus();
        const QPoint centre = spin->rect().center();
        // One notch up, with an angle delta of 120.
        QWheelEvent wheel(centre, spin->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &wheel);
        // Without the focus the value stays at 2. With the focus it steps to 3, and the window's
        // decimals follow.
        QCOMPARE(spin->Text(), focused ? QStringLiteral("3") : QStringLiteral("2"));
        QCOMPARE(h.window->DecimalsCount(), focused ? 3 : 2);
    }

    // Enter and keypad Enter on a focused button press it, as Space does.
    void enterPressesAFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("apply, Enter") << "BtnApply" << int(Qt::Key_Return) << 0;
        QTest::newRow("apply, keypad Enter") << "BtnApply" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("apply, Space") << "BtnApply" << int(Qt::Key_Space) << 0;
        QTest::newRow("help, Enter") << "BbtnHelp" << int(Qt::Key_Return) << 0;
        QTest::newRow("help, keypad Enter") << "BbtnHelp" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterPressesAFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        WindowHarness h;
        auto *pushButton = h.Find<QPushButton>(button.toLatin1().constData());
        int clicks = 0;
        // Count the presses without running the handler (the help opens a window).
        pushButton->disconnect(h.window.get());
        QObject::connect(pushButton, &QPushButton::clicked, [&clicks] { ++clicks; });
        pushButton->setFocus(Qt::TabFocusReason);
        // One key click must give exactly one click and no message.
        QTest::keyClick(pushButton, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks, 1);
        QVERIFY(h.messages.empty());
    }

    void enterOnApplyApplies()
    {
        WindowHarness h;
        auto *apply = h.Find<QPushButton>("BtnApply");
        apply->setFocus(Qt::TabFocusReason);
        // With its handler connected, Return on Apply applies the unchanged label and rate, giving
        // the accepted message and setting Modified.
        QTest::keyClick(apply, Qt::Key_Return);
        QCOMPARE(h.LastMessage(), std::string(window_messages::kRateAccepted));
        QCOMPARE(Globale().Modified, 1);
    }
    void wheelOverAComboBox()
    {
        QFETCH(QString, combo);
        QFETCH(bool, focused);
        WindowHarness h;
        QComboBox *box = h.Combo(combo.toLatin1().constData());
        // The index is set to 2 first. Modified is reset afterwards so that only the wheel could
        // set it.
        box->setCurrentIndex(2);
        Globale().Modified = 0;
        QLineEdit *francs = h.Edit("EdFrancs");
        // The amount is typed after the pick, which can empty the fields, and its results are kept
        // for comparison.
        WindowHarness::Type(francs, QStringLiteral("10"));
        const QString euros = h.Edit("EdEuros")->text();
        const QString rate = h.Edit("EdTaux")->text();
        if (focused)
            box->setFocus();
        // The wheel does not give these boxes the focus on its way.
        QVERIFY((box->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
        const QPoint centre = box->rect().center();
        // One notch down, with an angle delta of -120.
        QWheelEvent wheel(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        if (focused) {
            // With the focus, the box steps one item down, to index 3.
            QCOMPARE(box->currentIndex(), 3);
            return;
        }
        // Without the focus, nothing changes: the index, Modified, the amounts and the rate stay
        // as they were.
        QCOMPARE(box->currentIndex(), 2);
        QCOMPARE(Globale().Modified, 0);
        QCOMPARE(francs->text(), QStringLiteral("10"));
        QCOMPARE(h.Edit("EdEuros")->text(), euros);
        QCOMPARE(h.Edit("EdTaux")->text(), rate);
    }
};

// QTEST_MAIN builds the application and runs every private slot, each _data slot feeding rows to
// its test. The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WindowInputTest)
#include "window_input_test.moc"
