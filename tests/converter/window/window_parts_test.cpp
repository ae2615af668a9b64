// The pieces under the window: the error message's full stop, the typed
// character of a key, the fonts, and the Qt message boxes.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTextLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "converter/window/handler_guard.h"
#include "converter/window/message_box_dialog.h"
#include "converter/window/typed_character.h"
#include "converter/window/window_messages.h"
#include "converter/numbers/number_errors.h"

using namespace convtaux;

// Exercises the helpers under the window directly, without building a window. The box tests answer
// their own dialogs from zero-delay timers.
class WindowPartsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows show when MessageWithFullStop appends a full stop: after a letter, a quote, an accented
    // letter or "/"; not after ".", the kRateAccepted text or "-"; an empty message stays empty.
    // In ASCII "-" is 0x2D, "." is 0x2E and "/" is 0x2F, so the two named rows sit on either side
    // of the full stop.
    void fullStopAfterTheMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Floating point division by zero" << "Floating point division by zero.";
        QTest::newRow("quote") << "'12,5,3' is not a valid floating point value"
                               << "'12,5,3' is not a valid floating point value.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << QString::fromUtf8(window_messages::kRateAccepted)
                                     << QString::fromUtf8(window_messages::kRateAccepted);
        QTest::newRow("hyphen sorts before") << "a-" << "a-";
        QTest::newRow("slash sorts after") << "a/" << "a/.";
        QTest::newRow("accent") << "érroné" << "érroné.";
        QTest::newRow("empty") << "" << "";
    }
    void fullStopAfterTheMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // toStdString converts to UTF-8 and fromStdString reads UTF-8 back, so the accented row
        // makes the round trip unchanged.
        QCOMPARE(QString::fromStdString(MessageWithFullStop(message.toStdString())), shown);
    }

    // RunHandler returns true when the callable finishes and false when it throws. Each of the two
    // throws yields one message through the recorder, which stores it and answers Ok: the
    // arithmetic error's text with a full stop added, and for a thrown int, kUnknownException with
    // "." added.
    void runHandlerShowsWhatEscapes()
    {
        std::vector<platform::MessageRequest> seen;
        platform::ScopedMessageHandler recorder([&](const platform::MessageRequest &r) {
            seen.push_back(r);
            return platform::MessageAnswer::Ok;
        });
        QVERIFY(RunHandler([] {}));
        QVERIFY(!RunHandler([] { throw ArithmeticError(ArithmeticFault::Overflow); }));
        QVERIFY(!RunHandler([] { throw 42; }));
        QCOMPARE(seen.size(), std::size_t(2));
        QCOMPARE(seen[0].text, std::string("Floating point overflow."));
        // The escaped error is shown with the error icon under the application title.
        QCOMPARE(seen[0].icon, platform::MessageIcon::Error);
        QCOMPARE(seen[0].title, platform::ApplicationTitle());
        QCOMPARE(seen[1].text, std::string(window_messages::kUnknownException) + ".");
    }

    // Builds a QKeyEvent from each row's key, modifiers and text; expected is the character
    // TypedCharacter must return, or -1 for none. Backspace and Enter give 8 and 13, the codes of
    // their texts. Ctrl+V gives 22, the control code for V, the 22nd letter. Tab and Delete give
    // none even though they carry text.
    void typedCharacters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("digit") << int(Qt::Key_5) << 0 << "5" << int('5');
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << int('a');
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
        QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << "v" << 22;
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "\t" << -1;
        QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << QString(QChar(127)) << -1;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << -1;
        // Alt, Ctrl or Meta with a key that has text: a shortcut, the null character.
        QTest::newRow("alt+f") << int(Qt::Key_F) << int(Qt::AltModifier) << "f" << 0;
        // Meta counts as a shortcut modifier just as Alt does.
        QTest::newRow("meta+a") << int(Qt::Key_A) << int(Qt::MetaModifier) << "a" << 0;
        QTest::newRow("alt+shift+b") << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ShiftModifier) << "B" << 0;
        QTest::newRow("alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "1" << 0;
        QTest::newRow("ctrl+alt+1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::AltModifier) << "1" << 0;
        QTest::newRow("ctrl+meta+v") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::MetaModifier) << "v" << 0;
        QTest::newRow("alt+keypad 2") << int(Qt::Key_2) << int(Qt::AltModifier | Qt::KeypadModifier) << "2" << 0;
        // AltGr: no modifier on X11 and Wayland; Ctrl+Alt typing another character elsewhere.
        QTest::newRow("altgr euro") << 0x20AC << 0 << "€" << 0x20AC;
        // With Ctrl+Alt the typed € is kept. By contrast ctrl+alt+1 at 415, whose text is the
        // plain digit, gives the null character.
        QTest::newRow("altgr euro (ctrl+alt)") << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier)
                                               << "€" << 0x20AC;
        // The keypad flag on its own does not make a shortcut; only together with Alt, at 417,
        // does the result become the null character.
        QTest::newRow("keypad 2") << int(Qt::Key_2) << int(Qt::KeypadModifier) << "2" << int('2');
        QTest::newRow("alt+f4") << int(Qt::Key_F4) << int(Qt::AltModifier) << "" << -1;
        QTest::newRow("e acute") << int(Qt::Key_Eacute) << 0 << "é" << 0xE9;
    }
    void typedCharacters()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, expected);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        const std::optional<QChar> typed = TypedCharacter(event);
        // A -1 row passes only when nothing is returned. A 0 row needs a null character that is
        // present.
        QCOMPARE(typed.has_value(), expected >= 0);
        if (typed)
            QCOMPARE(int(typed->unicode()), expected);
    }

    // The zero-delay timer fires inside the dialog's modal loop, checks the box and presses
    // Return. The answer must then come back as Ok.
    void qtMessageBoxes()
    {
        // An OK box with the error icon and the request's title.
        QTimer::singleShot(0, [] {
            // qobject_cast returns null if the active modal widget is not a QMessageBox, and
            // QVERIFY then returns from the lambda only.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Convtaux for Windows 3.x or Win 95"));
            QCOMPARE(box->text(), QStringLiteral("Floating point division by zero."));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            // Wide enough for a desktop frame to show the whole title in
            // bold beside an icon and three buttons (Qt leaves 50 pixels).
            QFont bold = QApplication::font("QMdiSubWindowTitleBar");
            bold.setBold(true);
            // 4 * 24 = 96 extra pixels, so a title 200 pixels wide in the bold title-bar font
            // needs a box at least 296 pixels wide.
            QVERIFY(box->width() >= QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 4 * 24);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(ShowMessageDialog({"Convtaux for Windows 3.x or Win 95", "Floating point division by zero.",
                                    platform::MessageIcon::Error, platform::MessageButtons::Ok}),
                 platform::MessageAnswer::Ok);
    }

    // A word longer than the screen is wide (a long amount quoted in a parse
    // error) wraps inside a box no wider than the screen: every character of
    // the text is laid out inside the visible label that shows it.
    void longMessageShowsWhole_data()
    {
        // The first row puts 300 digits inside quotes, a run with no break opportunity; the second
        // row is a short message.
        QTest::addColumn<QString>("text");
        QTest::newRow("300 digits and x") << QStringLiteral("'%1x' is not a valid floating point value.")
                                                 .arg(QString(300, QLatin1Char('7')));
        QTest::newRow("short") << QString::fromUtf8(window_messages::kGoodbye);
    }
    void longMessageShowsWhole()
    {
        QFETCH(QString, text);
        // text is captured by value because the lambda runs after this slot has moved into
        // ShowMessageDialog.
        QTimer::singleShot(0, [text] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->text(), text);
            QVERIFY(box->frameGeometry().width() <= box->screen()->availableGeometry().width());
            QLabel *shown = nullptr;
            // Looks for the visible label showing exactly the message; if several match, the last
            // one wins.
            for (QLabel *label : box->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == text)
                    shown = label;
            QVERIFY(shown);
            QVERIFY(shown->geometry().right() < box->width());
            // The lines the text needs at the label's width, breaking inside
            // words only where it must.
            QTextLayout layout(text, shown->font());
            // WrapAtWordBoundaryOrAnywhere breaks at spaces where it can and inside the 300-digit
            // run only where that run cannot fit.
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal needed = 0;
            // Each line is laid out at the label's content width, and the line heights add up to
            // the height the text needs. That sum must fit within the label's content height, or
            // some of the text would be cut off.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(shown->contentsRect().width());
                needed += line.height();
            }
            layout.endLayout();
            QVERIFY2(needed <= shown->contentsRect().height(),
                     qPrintable(QStringLiteral("%1 px of text in %2 px").arg(needed).arg(shown->contentsRect().height())));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(ShowMessageDialog({"Convtaux for Windows 3.x or Win 95", text.toStdString(),
                                    platform::MessageIcon::Error, platform::MessageButtons::Ok}),
                 platform::MessageAnswer::Ok);
    }

    // Maps an action on the confirmation box to the answer expected from AskYesNoCancel. Escape,
    // the close box and Cancel all give Cancel; Return gives Yes, so Yes is the default button;
    // clicking No gives No.
    void qtConfirmation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("escape") << "escape" << int(platform::MessageAnswer::Cancel);
        QTest::newRow("close box") << "close" << int(platform::MessageAnswer::Cancel);
        QTest::newRow("enter on the default") << "enter" << int(platform::MessageAnswer::Yes);
        QTest::newRow("click no") << "no" << int(platform::MessageAnswer::No);
        QTest::newRow("click cancel") << "cancel" << int(platform::MessageAnswer::Cancel);
    }
    void qtConfirmation()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        // AskYesNoCancel goes through the installed handler, so a real QMessageBox opens for the
        // timer to act on.
        platform::ScopedMessageHandler dialogs(ShowMessageDialog);
        QTimer::singleShot(0, [action] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
            QCOMPARE(box->icon(), QMessageBox::Question);
            // The & marks the access key on Yes and No; Cancel has none.
            QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
            QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("&No"));
            QCOMPARE(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
            if (action == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == QLatin1String("close"))
                box->close();
            else if (action == QLatin1String("no"))
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            else
                QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        });
        // The answer is compared as an int because the data column stores MessageAnswer values as
        // int.
        QCOMPARE(int(platform::AskYesNoCancel(window_messages::kSaveChanges)), answer);
    }
};

// QTEST_MAIN supplies main() and the application object that the message boxes need.
QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"
