#pragma once
// The Qt application object the link's event loop needs.  A Qt program has
// its own; a program that is not written with Qt (a C program, a Python
// script through the C entry point) gets one made here, which lives until the
// process ends.
//
//   if (!EnsureApplicationInstance()) -> called off the application's thread

namespace convtaux {

// Makes a QCoreApplication when there is none, keeping the C library's
// locale as the program had it (Qt would set it from the environment).
// False when an application object exists and belongs to another thread.
// Threads may call it at the same time: one object is made, owned by the
// thread that came first.
bool EnsureApplicationInstance();

} // namespace convtaux
