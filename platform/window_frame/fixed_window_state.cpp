#include "platform/window_frame/fixed_window_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace convtaux::platform {
namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Watches the native window of `widget` (created with it, or later on the
// first Show) for the states the desktop reports.
class WindowStateKeeper : public QObject {
public:
    explicit WindowStateKeeper(QWidget *widget) : QObject(widget), widget_(widget)
    {
        widget->installEventFilter(this);
        Watch();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == widget_ && (type == QEvent::WinIdChange || type == QEvent::Show)) {
            Watch();
        } else if (watched == widget_ && type == QEvent::Paint && leaveAfterPaint_) {
            // The frame is committed once the painting is over.
            leaveAfterPaint_ = false;
            QMetaObject::invokeMethod(this, [this] { LeaveLargeState(); }, Qt::QueuedConnection);
        } else if (watched == window_ && type == QEvent::WindowStateChange && event->spontaneous()) {
            StateReported(window_->windowStates());
        }
        return false;
    }

private:
    void Watch()
    {
        QWindow *window = widget_->windowHandle();
        if (window == window_)
            return;
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        if (window_)
            window_->installEventFilter(this);
    }

    // The filter runs before Qt hands the state to the widget, so the widget
    // never takes the large state and its geometry stays as it is.
    void StateReported(Qt::WindowStates states)
    {
        const Qt::WindowStates normal = states & ~kLargeStates;
        if (!(states & kLargeStates)) {
            Thaw();
        } else if (!OnWayland()) {
            window_->setWindowStates(normal);
        } else if (states & Qt::WindowMaximized) {
            // Weston, for one, sends no new state when asked to leave a
            // maximised state that the window never drew: it holds the last
            // drawn state for current.  A full-screen state may be drawn at
            // a smaller size, so the window goes through it on the way back.
            Freeze();
            window_->setWindowStates(normal | Qt::WindowFullScreen);
        } else {
            // A request to leave a state the window has not drawn in yet is
            // ignored the same way: draw a frame first.
            Thaw();
            leaveAfterPaint_ = true;
            widget_->update();
        }
    }

    void LeaveLargeState()
    {
        if (window_ && (window_->windowStates() & kLargeStates))
            window_->setWindowStates(window_->windowStates() & ~kLargeStates);
    }

    void Freeze()
    {
        if (!frozen_) {
            frozen_ = true;
            widget_->setUpdatesEnabled(false);
        }
    }

    void Thaw()
    {
        if (frozen_) {
            frozen_ = false;
            widget_->setUpdatesEnabled(true);
            widget_->update();
        }
    }

    QWidget *widget_;
    QPointer<QWindow> window_;
    bool frozen_ = false;
    bool leaveAfterPaint_ = false;
};

} // namespace

void KeepWindowStateNormal(QWidget *window)
{
    if (window)
        new WindowStateKeeper(window);
}

} // namespace convtaux::platform
