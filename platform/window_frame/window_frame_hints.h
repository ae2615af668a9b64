#pragma once
// What the window manager is told about a window's frame, on X11: the
// _MOTIF_WM_HINTS property, which Qt writes from the window flags but always
// with the resize function.  A fixed dialog frame offers move, minimise and
// close, with border, title, system menu and minimise button; neither resize
// nor maximise.
//
//   SetFixedDialogFrame(window.windowHandle());   // before the window is mapped
//
// Does nothing on other platforms (offscreen, Wayland) or without a native
// window.
class QWindow;

namespace convtaux::platform {

void SetFixedDialogFrame(QWindow *window);

} // namespace convtaux::platform
