// The frame the program draws around its window on Wayland: the whole title,
// minimise and close only, a fixed size, closing through the window's own
// question.  (The real program under weston: wayland_window_test.sh.)
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include "platform/window_frame/close_key.h"
#include "platform/window_frame/framed_dialog.h"
#include "platform/window_frame/wayland_frame.h"
#include "window_harness.h"

using namespace convtaux;
using namespace convtaux::test;

namespace {

const QString kTitle = QStringLiteral("Programme de conversion rapide pour l'EURO Win 95 V2.0");

// The converter window, activated, then put in a frame.
struct FramedWindow {
    FramedWindow() : frame(platform::FrameAround(h.window.get()))
    {
        frame->show();
        frame->activateWindow();
        shown = QTest::qWaitForWindowExposed(frame.get());
    }
    ~FramedWindow() { h.window.reset(); }  // the window goes before its frame

    QLabel *Title() const { return frame->findChild<QLabel *>(QString::fromLatin1(platform::kFrameTitleName)); }

    WindowHarness h;
    std::unique_ptr<QWidget> frame;
    bool shown = false;
};

} // namespace

class WaylandFrameTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheWholeTitle()
    {
        FramedWindow f;
        QVERIFY(f.shown);
        QCOMPARE(f.frame->windowTitle(), kTitle);
        QLabel *title = f.Title();
        QVERIFY(title);
        QCOMPARE(title->text(), kTitle);
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(kTitle) <= title->contentsRect().width());
        QVERIFY(title->font().pixelSize() >= 9);
        // The title starts inside the frame, with nothing over it.
        QVERIFY(title->geometry().left() > 0);
        for (auto *button : f.frame->findChildren<QToolButton *>())
            QVERIFY(!button->geometry().intersects(title->geometry()));
    }

    void followsTheWindowTitle()
    {
        FramedWindow f;
        f.h.window->setWindowTitle(QStringLiteral("Court"));
        QCOMPARE(f.Title()->text(), QStringLiteral("Court"));
        QCOMPARE(f.frame->windowTitle(), QStringLiteral("Court"));
    }

    // Minimise and close, nothing else: no maximise, and a size that cannot
    // change (the compositor is told minimum = maximum).
    void offersMinimiseAndCloseOnly()
    {
        FramedWindow f;
        QStringList buttons;
        for (auto *button : f.frame->findChildren<QToolButton *>()) {
            buttons << button->objectName();
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);  // not a stop of the window's tab order
        }
        buttons.sort();
        QCOMPARE(buttons, QStringList({QString::fromLatin1(platform::kFrameCloseName),
                                       QString::fromLatin1(platform::kFrameMinimizeName)}));
        QCOMPARE(f.frame->minimumSize(), f.frame->maximumSize());
        QCOMPARE(f.h.window->size(), QSize(430, 307));
        QVERIFY(f.frame->windowFlags() & Qt::FramelessWindowHint);

        f.frame->findChild<QToolButton *>(QString::fromLatin1(platform::kFrameMinimizeName))->click();
        QVERIFY(f.frame->windowState() & Qt::WindowMinimized);
    }

    // The close button runs the window's closing: a change made, Cancel
    // keeps both open; No closes them.
    void closeAsksTheWindow()
    {
        FramedWindow f;
        f.h.Combo("ComboDevDest")->setCurrentIndex(2);
        QCOMPARE(Globale().Modified, 1);
        auto *close = f.frame->findChild<QToolButton *>(QString::fromLatin1(platform::kFrameCloseName));
        f.h.answer = platform::MessageAnswer::Cancel;
        close->click();
        QCOMPARE(f.h.messages.size(), std::size_t(1));
        QVERIFY(f.frame->isVisible());
        QVERIFY(f.h.window->isVisible());
        f.h.answer = platform::MessageAnswer::No;
        close->click();
        QVERIFY(!f.frame->isVisible());
        QCOMPARE(f.h.messages.back().text, std::string(window_messages::kGoodbye));
    }

    // A message box in the program's frame: the whole application title, a
    // close button only (no minimise, no maximise), a fixed size that holds
    // the box; its buttons answer as they do on a box of its own, and the
    // frame's close button answers as its Escape does.  The box is the
    // caller's again afterwards.
    void messageBoxInAFrame_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter takes the default") << "enter" << int(QMessageBox::Yes);
        QTest::newRow("No clicked") << "no" << int(QMessageBox::No);
        QTest::newRow("Escape") << "escape" << int(QMessageBox::Cancel);
        QTest::newRow("the frame's close button") << "close" << int(QMessageBox::Cancel);
    }
    void messageBoxInAFrame()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        const QString title = QString::fromLatin1(kApplicationTitle);
        QWidget owner;
        QMessageBox box(QMessageBox::Question, title, QString::fromUtf8(window_messages::kSaveChanges),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &owner);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *frame = box.window();
            QVERIFY(frame != &box);
            QVERIFY(QTest::qWaitForWindowExposed(frame));
            seen = true;
            QCOMPARE(frame->windowTitle(), title);
            auto *label = frame->findChild<QLabel *>(QString::fromLatin1(platform::kFrameTitleName));
            QVERIFY(label);
            QCOMPARE(label->text(), title);
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(title) <= label->contentsRect().width());
            QStringList buttons;
            for (auto *button : frame->findChildren<QToolButton *>())
                buttons << button->objectName();
            QCOMPARE(buttons, QStringList{QString::fromLatin1(platform::kFrameCloseName)});
            QCOMPARE(frame->minimumSize(), frame->maximumSize());
            QVERIFY(frame->width() >= box.width() && frame->height() > box.height());
            QVERIFY(frame->isModal());
            if (how == QLatin1String("enter"))
                QTest::keyClick(&box, Qt::Key_Return);
            else if (how == QLatin1String("no"))
                box.button(QMessageBox::No)->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                frame->findChild<QToolButton *>(QString::fromLatin1(platform::kFrameCloseName))->click();
        });
        platform::ExecDialogInFrame(box);
        QVERIFY(seen);
        QCOMPARE(int(box.standardButton(box.clickedButton())), answer);
        QCOMPARE(box.parentWidget(), &owner);
        QVERIFY(box.isWindow());
        QVERIFY(!box.isVisible());
    }

    // Alt+F4 closes the active window as its close box would: the main
    // window through its question (here: a change made, Cancel keeps it,
    // No closes it); other keys with F4 do nothing.
    void altF4ClosesTheActiveWindow()
    {
        platform::CloseActiveWindowOnAltF4();
        FramedWindow f;
        QVERIFY(f.shown);
        QTRY_COMPARE(QApplication::activeWindow(), f.frame.get());
        f.h.Combo("ComboDevDest")->setCurrentIndex(2);
        QLineEdit *francs = f.h.Edit("EdFrancs");
        francs->setFocus();
        QTest::keyClick(francs, Qt::Key_F4, Qt::ControlModifier);
        QTest::keyClick(francs, Qt::Key_F4);
        QVERIFY(f.h.messages.empty());
        f.h.answer = platform::MessageAnswer::Cancel;
        QTest::keyClick(francs, Qt::Key_F4, Qt::AltModifier);
        QCOMPARE(f.h.messages.size(), std::size_t(1));
        QCOMPARE(f.h.messages[0].text, std::string(window_messages::kSaveChanges));
        QVERIFY(f.frame->isVisible());
        f.h.answer = platform::MessageAnswer::No;
        QTest::keyClick(francs, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!f.frame->isVisible());
        QCOMPARE(f.h.messages.back().text, std::string(window_messages::kGoodbye));
    }

    void fontThatFitsIsTheLargestThatFits_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("room to spare keeps the size") << 2000;
        QTest::newRow("the frame's room") << 360;
        QTest::newRow("too narrow stops at the floor") << 20;
    }
    void fontThatFitsIsTheLargestThatFits()
    {
        QFETCH(int, width);
        QFont base;
        base.setPixelSize(14);
        const QFont font = platform::FontThatFits(base, kTitle, width, 7);
        const int pixels = font.pixelSize();
        QVERIFY(pixels <= 14 && pixels >= 7);
        if (pixels > 7)
            QVERIFY(QFontMetrics(font).horizontalAdvance(kTitle) <= width);
        if (pixels < 14) {
            QFont larger = font;
            larger.setPixelSize(pixels + 1);
            QVERIFY(QFontMetrics(larger).horizontalAdvance(kTitle) > width);
        }
    }
};

QTEST_MAIN(WaylandFrameTest)
#include "wayland_frame_test.moc"
