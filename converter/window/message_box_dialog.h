#pragma once
// The Qt face of the program's message-box layer: main installs it with
//   platform::SetMessageHandler(ShowMessageDialog);
// A request becomes a modal QMessageBox over the active window, with the
// request's title, plain text, icon and buttons, shown as the main window is
// (platform/window_frame/framed_dialog.h: never maximised; on Wayland without the
// desktop's frames, in the program's own).  Yes / No / Cancel boxes answer
// Cancel to Escape and to the close box.
#include <convtaux/message_handler.h>

namespace convtaux {

platform::MessageAnswer ShowMessageDialog(const platform::MessageRequest &request);

} // namespace convtaux
