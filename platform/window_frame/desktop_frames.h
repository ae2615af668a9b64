#pragma once
// Whether the desktop draws the frames of the program's windows.
//
// On X11 the window manager always does.  On Wayland a desktop frames a
// window only when it offers the xdg-decoration protocol (KWin, sway: Qt
// then leaves the choice to the desktop, which draws the frame); where it
// does not (GNOME's mutter, weston) a window has only what the program draws
// itself.  The answer is read once, from the
// compositor's list of globals, over a connection of its own.
//
//   if (!DesktopDrawsFrames()) frame = FrameAround(&window);
namespace convtaux::platform {

bool DesktopDrawsFrames();

} // namespace convtaux::platform
