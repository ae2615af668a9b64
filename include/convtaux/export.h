#pragma once
// Marks what the shared libraries export.  They are built with hidden
// visibility: a declaration without one of these macros stays inside its
// library.

#if defined(__GNUC__)
#define CONVTAUX_DIAGNOSTICS_EXPORT __attribute__((visibility("default")))
#define CONVTAUX_MESSAGING_EXPORT __attribute__((visibility("default")))
#else
#define CONVTAUX_DIAGNOSTICS_EXPORT
#define CONVTAUX_MESSAGING_EXPORT
#endif
