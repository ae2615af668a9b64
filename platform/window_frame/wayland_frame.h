#pragma once
// The frame of a fixed-size window on Wayland, drawn by the program itself.
//
// Under Wayland some desktops draw no frame of their own (GNOME's mutter,
// weston: see desktop_frames.h), and Qt's stand-in title bar offers maximise and resize whatever the window
// flags say, and paints its icon over the first letter of the title.  On
// Wayland the content is therefore put in a frameless window under a title
// strip of its own: the title shown whole (its font made smaller until it
// fits), the window icon, a minimise button and a close button; a drag on
// the strip moves the window.  Neither maximise nor resize is offered, and
// the window keeps the content's size.
//
//   std::unique_ptr<QWidget> frame = FrameOnWayland(&Euro);   // null elsewhere
//   (frame ? frame.get() : &Euro)->show();
//
// The frame follows the content's title and icon, and closing it closes the
// content first: a content that refuses to close keeps the frame open.
#include <QFont>
#include <QString>
#include <memory>

class QWidget;

namespace convtaux::platform {

// On Wayland without the desktop's frames, a new frame holding `content`;
// null on every other platform and where the desktop frames windows itself.
// `content` becomes the frame's child: destroy it before the frame, or let the
// frame destroy it.
std::unique_ptr<QWidget> FrameOnWayland(QWidget *content);

// A main window's frame has a minimise button; a dialog's frame has none,
// stays over the dialog's parent and takes the size the dialog gives itself
// when shown.
enum class FrameKind { Window, Dialog };

// The frame whatever the platform (for tests).
std::unique_ptr<QWidget> FrameAround(QWidget *content, FrameKind kind = FrameKind::Window);

// `font` at the largest pixel size, at most its own and at least
// `smallestPixels`, at which `text` fits in `width` pixels.
QFont FontThatFits(QFont font, const QString &text, int width, int smallestPixels = 7);

// Object names of the frame's parts, for finding them again.
inline constexpr const char *kFrameTitleName = "FrameTitle";
inline constexpr const char *kFrameMinimizeName = "FrameMinimize";
inline constexpr const char *kFrameCloseName = "FrameClose";

} // namespace convtaux::platform
