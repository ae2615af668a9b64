#pragma once
// The end of a program whose windows are all gone, on Wayland.
//
// Qt 6.4's Wayland client can hang for good while the application object
// tears down its connection: its event thread waits in
// wl_display_read_events for a read the main thread prepared and will never
// finish, and the main thread waits for that thread.  The window is gone by
// then and everything the program keeps is written, but the process never
// ends.  Called once the program has finished its own work and just before
// the application object would be destroyed, this ends the process there
// with `status` (C streams flushed first) when the platform is Wayland, and
// returns at once on any other platform.
//
//   const int status = application.exec();
//   ...   // the program's own shutdown
//   EndBeforeWaylandTeardown(status);
//   return status;
namespace convtaux::platform {

void EndBeforeWaylandTeardown(int status);

} // namespace convtaux::platform
