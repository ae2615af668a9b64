/*
 * Installs one application-wide event filter that turns Alt+F4 into a close of the active window.
 * For that key, with any keypad flag ignored, the filter accepts the shortcut-override event so no
 * shortcut claims the key. On the key press that follows, it closes the window and consumes the
 * event.
 */
#include "platform/window_frame/close_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace convtaux::platform {
namespace {

class CloseKeyFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() != Qt::Key_F4 || held != Qt::AltModifier)
            return QObject::eventFilter(watched, event);
        if (type == QEvent::ShortcutOverride) {
            event->accept();  // no shortcut of a widget takes it: the key press follows
            return true;
        }
        // An auto-repeated press is swallowed without closing, so holding the key does not close
        // window after window.
        if (!key->isAutoRepeat()) {
            if (QWidget *window = QApplication::activeWindow())
                window->close();
        }
        return true;
    }
};

} // namespace

void CloseActiveWindowOnAltF4()
{
    qApp->installEventFilter(new CloseKeyFilter(qApp));
}

} // namespace convtaux::platform
