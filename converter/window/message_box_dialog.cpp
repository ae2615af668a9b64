#include "converter/window/message_box_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "converter/window/wrapping_label.h"
#include "platform/window_frame/framed_dialog.h"

namespace convtaux {
namespace {

QMessageBox::Icon ToQtIcon(platform::MessageIcon icon)
{
    switch (icon) {
    case platform::MessageIcon::Information: return QMessageBox::Information;
    case platform::MessageIcon::Warning: return QMessageBox::Warning;
    case platform::MessageIcon::Error: return QMessageBox::Critical;
    case platform::MessageIcon::Question: return QMessageBox::Question;
    case platform::MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Qt's box wraps its text between words only: a word wider than the screen
// (a long amount quoted in an error) would be cut.  Its label gives way to
// one that wraps inside such words, in lines of at most half the screen.
void WrapWholeText(QMessageBox &box)
{
    auto *qtLabel = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!qtLabel || !box.layout())
        return;
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int lineWidth = screen ? std::min(500, screen->availableGeometry().width() / 2) : 500;
    auto *label = new WrappingLabel(qtLabel->text(), lineWidth, &box);
    label->setObjectName(QStringLiteral("convtaux_msgbox_label"));
    label->setAlignment(qtLabel->alignment());
    label->setContentsMargins(qtLabel->contentsMargins());
    delete box.layout()->replaceWidget(qtLabel, label);
    qtLabel->hide();
}

// Qt sizes a box for its title with 50 pixels to spare: a desktop frame
// with an icon and two or three buttons then cuts the title ("Convtaux for
// ...3.x or Win 95").  The box is made wide enough for the whole title in a
// bold title font and the frame's icon and buttons beside it.
void ReserveTitleRoom(QMessageBox &box)
{
    constexpr int kFrameButtonsRoom = 128;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kFrameButtonsRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

platform::MessageAnswer ShowMessageDialog(const platform::MessageRequest &request)
{
    QMessageBox box(ToQtIcon(request.icon), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (request.buttons == platform::MessageButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
        WrapWholeText(box);
        ReserveTitleRoom(box);
        platform::ExecDialog(box);
        return platform::MessageAnswer::Ok;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    WrapWholeText(box);
    ReserveTitleRoom(box);
    platform::ExecDialog(box);
    // The button clicked, or the escape button (Cancel) for Escape and the close box.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return platform::MessageAnswer::Yes;
    case QMessageBox::No: return platform::MessageAnswer::No;
    default: return platform::MessageAnswer::Cancel;
    }
}

} // namespace convtaux
