#pragma once
// Keeps a fixed-size window out of the maximised and full-screen states,
// whoever asks for them (the desktop's keyboard binding, a title bar button,
// a window menu): each such state the desktop reports is undone at once.
//
// On Wayland this is also what keeps the program alive: a surface the
// compositor holds maximised must take the size it was given, and a
// fixed-size window that commits its own size instead is cut off with a
// protocol error.  So, on Wayland, a maximised window is not painted and asks
// for the full-screen state, in which a smaller frame is allowed, and from
// there for the normal state: no frame reaches the compositor while it holds
// the window maximised.
//
//   KeepWindowStateNormal(&Euro);   // once, any time before or after show()
class QWidget;

namespace convtaux::platform {

void KeepWindowStateNormal(QWidget *window);

} // namespace convtaux::platform
