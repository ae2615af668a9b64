// Live conversions as the user types, the destination currency, clearing,
// and the default error display.
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "converter/legal/currencies.h"
#include "converter/numbers/real48.h"
#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

namespace {

// The name of a currency as the table gives it.
QString NameInTable(const char *code)
{
    // The code must be one the table holds, because the result of FindCurrency is dereferenced
    // without a check. The name is converted with its explicit size, so a string_view without a
    // terminating null still converts in full.
    const std::string_view name = Currency(*FindCurrency(code)).Name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

class WindowConversionTest : public QObject {
    Q_OBJECT
private slots:
    // Each row types `typed` into `field` under `decimals` and expects `other` to read `expected`.
    // The rows show the display switching to exponent form for large results: 10000000 francs
    // gives 1.52449E6 at 2 decimals, and 1000000 francs gives 1.524E5 at 0 decimals but
    // 152449.017237465700 at 12.
    void typedAmountsConvert_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 franc") << "EdFrancs" << "2" << "1" << "EdEuros" << "0.15";
        QTest::newRow("100000 francs") << "EdFrancs" << "2" << "100000" << "EdEuros" << "15244.90";
        QTest::newRow("1000000 francs") << "EdFrancs" << "2" << "1000000" << "EdEuros" << "152449.00";
        QTest::newRow("10000000 francs") << "EdFrancs" << "2" << "10000000" << "EdEuros" << "1.52449E6";
        QTest::newRow("1000000 francs, 12 decimals")
            << "EdFrancs" << "12" << "1000000" << "EdEuros" << "152449.017237465700";
        QTest::newRow("1000000 francs, 0 decimals") << "EdFrancs" << "0" << "1000000" << "EdEuros" << "1.524E5";
        QTest::newRow("1 euro") << "EdEuros" << "2" << "1" << "EdFrancs" << "6.56";
        QTest::newRow("1 euro, 12 decimals") << "EdEuros" << "12" << "1" << "EdFrancs" << "6.559569999998";
        QTest::newRow("decimal amount") << "EdFrancs" << "2" << "12.5" << "EdEuros" << "1.91";
    }
    void typedAmountsConvert()
    {
        QFETCH(QString, field);
        QFETCH(QString, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        QFETCH(QString, expected);
        WindowHarness h;
        // The window starts at 2 decimals, so only other counts are typed. The comparison below
        // then checks the spin edit for every row, the default included.
        if (decimals != QStringLiteral("2"))
            h.TypeDecimals(decimals);
        QCOMPARE(h.Spin()->Text(), decimals);
        // The field name goes to Edit as Latin-1 bytes. The temporary QByteArray lives to the end
        // of the full expression, which is long enough for the lookup.
        WindowHarness::Type(h.Edit(field.toLatin1().constData()), typed);
        QCOMPARE(h.Edit(other.toLatin1().constData())->text(), expected);
        // Converting between francs and euros leaves the destination field on its padded
        // placeholder while no destination currency is picked.
        QCOMPARE(h.Edit("EdDevDest")->text(), QStringLiteral("      NO SELECTION"));
        // A valid amount records no message box.
        QVERIFY(h.messages.empty());
    }

    void everyKeyReleaseConvertsAgain()
    {
        WindowHarness h;
        QLineEdit *francs = h.Edit("EdFrancs");
        WindowHarness::Type(francs, "100");
        // This is 100 francs at the starting 2 decimals.
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("15.24"));
        // An arrow key changes nothing in the text but converts again with the new decimals.
        h.TypeDecimals("4");
        // The Left key gives the francs field a key release. 15.2449 is the same 100 francs at the
        // 4 decimals just typed.
        QTest::keyClick(francs, Qt::Key_Left);
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("15.2449"));
    }

    void destinationCurrency()
    {
        WindowHarness h;
        QLineEdit *francs = h.Edit("EdFrancs");
        WindowHarness::Type(francs, "5");
        QComboBox *destination = h.Combo("ComboDevDest");
        // The combo needs the focus for the key clicks. Three Down presses from the initial entry
        // land on the DEM row of the table.
        destination->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(destination, Qt::Key_Down);
        QCOMPARE(destination->currentText(), NameInTable("DEM"));
        // The label and the stored name both follow the pick.
        QCOMPARE(h.Find<QLabel>("LbDevdest")->text(), NameInTable("DEM"));
        QCOMPARE(QString::fromStdString(Globale().LabelDevDest), NameInTable("DEM"));
        // The rate is compared byte for byte in its six-byte Real48 form, and the pick marks the
        // settings as modified.
        QCOMPARE(Globale().DevDestTaux, (Real48{{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}}));
        QCOMPARE(Globale().Modified, 1);
        // The pick also sets the decimals to 3 and empties all three amount fields, which is why
        // the later results show three digits.
        QCOMPARE(h.Spin()->Text(), QStringLiteral("3"));
        QCOMPARE(francs->text(), QString());
        QCOMPARE(h.Edit("EdEuros")->text(), QString());
        QCOMPARE(h.Edit("EdDevDest")->text(), QString());

        // 1 franc at 3 decimals gives 0.152 euros and 0.298 in the destination currency.
        WindowHarness::Type(francs, "1");
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("0.152"));
        QCOMPARE(h.Edit("EdDevDest")->text(), QStringLiteral("0.298"));

        // Clicking into the euros field empties the amounts, so typing starts fresh. 1 euro then
        // writes 6.560 francs and 1.956 in the destination.
        WindowHarness::ClickInto(h.Edit("EdEuros"));
        WindowHarness::Type(h.Edit("EdEuros"), "1");
        QCOMPARE(francs->text(), QStringLiteral("6.560"));
        QCOMPARE(h.Edit("EdDevDest")->text(), QStringLiteral("1.956"));
    }

    void clearingTheAmounts()
    {
        WindowHarness h;
        QLineEdit *francs = h.Edit("EdFrancs");
        QLineEdit *euros = h.Edit("EdEuros");
        QLineEdit *destination = h.Edit("EdDevDest");

        // A click in an amount field empties all three, "NO SELECTION" included.
        WindowHarness::Type(francs, "12");
        // The click alone empties the three fields, including the 12 francs typed just before.
        WindowHarness::ClickInto(euros);
        QCOMPARE(francs->text(), QString());
        QCOMPARE(euros->text(), QString());
        QCOMPARE(destination->text(), QString());

        // Emptying the euros field leaves the others.
        WindowHarness::Type(euros, "3");
        QCOMPARE(francs->text(), QStringLiteral("19.68"));
        // Backspace empties euros, but francs keeps 19.68, which is the 3 euros converted at 2
        // decimals.
        QTest::keyClick(euros, Qt::Key_Backspace);
        QCOMPARE(euros->text(), QString());
        QCOMPARE(francs->text(), QStringLiteral("19.68"));

        // Emptying the francs field empties all three.
        WindowHarness::ClickInto(francs);
        WindowHarness::Type(francs, "12");
        QCOMPARE(euros->text(), QStringLiteral("1.83"));
        // Removing one digit converts again, so 1 franc gives 0.15. The second Backspace then
        // empties francs, and euros with it.
        QTest::keyClick(francs, Qt::Key_Backspace);
        QCOMPARE(euros->text(), QStringLiteral("0.15"));
        QTest::keyClick(francs, Qt::Key_Backspace);
        QCOMPARE(francs->text(), QString());
        QCOMPARE(euros->text(), QString());
        QVERIFY(h.messages.empty());
    }

    void textThatIsNotANumberShowsTheErrorBox()
    {
        WindowHarness h;
        QLineEdit *francs = h.Edit("EdFrancs");
        WindowHarness::Type(francs, "12.5");
        // This is 12.5 francs at 2 decimals.
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("1.91"));
        WindowHarness::Type(francs, ".3");  // the filter lets a second separator through
        QCOMPARE(francs->text(), QStringLiteral("12.5.3"));
        // The message quotes the whole invalid text and is recorded with the application title, an
        // error icon and an Ok button.
        QCOMPARE(h.LastMessage(), std::string("'12.5.3' is not a valid floating point value."));
        QCOMPARE(h.messages.back().title, std::string(kApplicationTitle));
        QCOMPARE(h.messages.back().icon, platform::MessageIcon::Error);
        QCOMPARE(h.messages.back().buttons, platform::MessageButtons::Ok);
        // The euros field keeps the last good result, and the window stays open after the error.
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("1.91"));
        QVERIFY(h.window->isVisible());
    }

    void zeroRateRaisesTheDivisionError_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // Dividing a nonzero amount by the zero rate and dividing zero by it give two different
        // floating point errors.
        QTest::newRow("1 / 0") << "1" << "Floating point division by zero.";
        QTest::newRow("0 / 0") << "0" << "Invalid floating point operation.";
    }
    void zeroRateRaisesTheDivisionError()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        WindowHarness h;
        QLineEdit *rate = h.Edit("EdTaux");
        rate->setFocus();
        // Select-all makes the typed 0 replace the whole rate. Apply accepts it, as the first
        // message shows.
        rate->selectAll();
        QTest::keyClicks(rate, "0");
        QTest::mouseClick(h.Find<QPushButton>("BtnApply"), Qt::LeftButton);
        QCOMPARE(h.LastMessage(), std::string(window_messages::kRateAccepted));

        WindowHarness::Type(h.Edit("EdFrancs"), amount);
        QCOMPARE(h.LastMessage(), message.toStdString());
        QCOMPARE(h.messages.back().icon, platform::MessageIcon::Error);
        // The failed conversion writes nothing to euros and leaves the typed amount in francs.
        QCOMPARE(h.Edit("EdEuros")->text(), QString());
        QCOMPARE(h.Edit("EdFrancs")->text(), amount);
    }

    // A long result shows its leading digits: every field the program writes
    // has its cursor at the start, as the old edit controls showed them.
    void longResultsShowTheirStart()
    {
        WindowHarness h;
        // The decimals are set to 12, but the destination pick resets the count to 3, so it is
        // typed again afterwards.
        h.TypeDecimals(QStringLiteral("12"));
        QComboBox *destination = h.Combo("ComboDevDest");
        destination->setCurrentIndex(2);  // Mark ALLEMAND; clears the amounts
        h.TypeDecimals(QStringLiteral("12"));
        // 10^14 francs at 12 decimals gives results longer than 20 characters in both fields the
        // program writes.
        WindowHarness::Type(h.Edit("EdFrancs"), QStringLiteral("100000000000000"));
        for (const char *name : {"EdEuros", "EdDevDest"}) {
            QLineEdit *field = h.Edit(name);
            QVERIFY2(field->text().size() > 20, name);
            QCOMPARE(field->cursorPosition(), 0);
        }
        QVERIFY(h.Edit("EdEuros")->text().startsWith(QStringLiteral("152449017237")));

        // The euros field is emptied directly so the typed amount stands alone, and the conversion
        // then writes into francs.
        h.Edit("EdEuros")->clear();
        WindowHarness::Type(h.Edit("EdEuros"), QStringLiteral("100000000000000"));
        QCOMPARE(h.Edit("EdFrancs")->cursorPosition(), 0);

        QComboBox *devise = h.Combo("ComboDevise");
        devise->setFocus();
        // Picking another main currency writes its rate into EdTaux, which must also show its
        // start.
        QTest::keyClick(devise, Qt::Key_Down);
        QCOMPARE(h.Edit("EdTaux")->cursorPosition(), 0);
    }

    // A settings file written under a comma locale, read under a point one:
    // the saved currency and its rate, together (10 "Ecu fr" at 2,5 are 4 euros).
    void aFileFromAnotherLocaleConvertsWithItsRate()
    {
        // The lambda runs before InitGlobale, so the file is in place when the settings load. The
        // rate then shows with five decimals and the window's point separator.
        WindowHarness h([](const QString &folder) {
            QFile file(folder + QStringLiteral("/Convtaux.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Param]\r\nLabelDevise=Ecu fr\r\nFFTaux=2,5\r\n");
        });
        QCOMPARE(h.Find<QLabel>("LbDevise")->text(), QStringLiteral("Ecu fr"));
        QCOMPARE(h.Edit("EdTaux")->text(), QStringLiteral("2.50000"));
        WindowHarness::Type(h.Edit("EdFrancs"), QStringLiteral("10"));
        QCOMPARE(h.Edit("EdEuros")->text(), QStringLiteral("4.00"));
    }
};

// QTEST_MAIN builds the application and runs every private slot, each _data slot feeding rows to
// the test of the same name. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(WindowConversionTest)
#include "window_conversion_test.moc"
