#pragma once
// Alt+F4 closes the active window of the program, as the user's close box
// would: the main window through its own close handling (which may ask and
// stay open), a message box as its Escape would.  X11 window managers, KWin
// and GNOME's mutter take the key for themselves and send the same close
// request; weston and sway leave it to the program, which answers it here.
//
//   CloseActiveWindowOnAltF4();   // once, after the QApplication exists
namespace convtaux::platform {

void CloseActiveWindowOnAltF4();

} // namespace convtaux::platform
