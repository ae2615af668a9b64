#include "platform/window_frame/framed_dialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

#include "platform/window_frame/desktop_frames.h"
#include "platform/window_frame/fixed_window_state.h"
#include "platform/window_frame/wayland_frame.h"

namespace convtaux::platform {

int ExecDialog(QDialog &dialog)
{
    if (!DesktopDrawsFrames())
        return ExecDialogInFrame(dialog);
    KeepWindowStateNormal(&dialog);
    return dialog.exec();
}

int ExecDialogInFrame(QDialog &dialog)
{
    QWidget *parent = dialog.parentWidget();
    const Qt::WindowFlags flags = dialog.windowFlags();
    const std::unique_ptr<QWidget> frame = FrameAround(&dialog, FrameKind::Dialog);
    frame->setWindowModality(Qt::ApplicationModal);
    KeepWindowStateNormal(frame.get());

    // What exec() does for a dialog that is a window of its own.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&loop] { loop.quit(); });
    dialog.setResult(0);
    dialog.show();
    frame->show();
    frame->activateWindow();
    loop.exec(QEventLoop::DialogExec);

    frame->hide();
    // The dialog belongs to the caller again before the frame goes.
    dialog.hide();
    dialog.setParent(parent, flags);
    return dialog.result();
}

} // namespace convtaux::platform
