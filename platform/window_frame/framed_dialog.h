#pragma once
// Runs a modal dialog (a message box, a question) the way the program's
// main window is shown: on Wayland without the desktop's frames, inside the
// program's own frame (wayland_frame.h: the whole title, close only, no
// maximise); everywhere, kept out of the maximised and full-screen states
// (fixed_window_state.h), which on Wayland would end the program.
//
//   QMessageBox box(...);
//   ExecDialog(box);                         // instead of box.exec()
//   box.standardButton(box.clickedButton())  // the answer, as after exec()
//
// Closing the frame closes the dialog as its own close box would.
class QDialog;

namespace convtaux::platform {

// The dialog's result, as QDialog::exec() returns it.
int ExecDialog(QDialog &dialog);

// The same inside the program's frame whatever the platform (for tests).
int ExecDialogInFrame(QDialog &dialog);

} // namespace convtaux::platform
