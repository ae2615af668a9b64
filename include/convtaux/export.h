/* convtaux/export.h: marks what the shared libraries export, for C and C++.
 * They are built with hidden visibility: a declaration without one of these
 * macros stays inside its library.  In an exported class everything is
 * exported unless marked CONVTAUX_NO_EXPORT: the private working parts that
 * only the library calls. */
#ifndef CONVTAUX_EXPORT_H
#define CONVTAUX_EXPORT_H

#if defined(__GNUC__)
#define CONVTAUX_DIAGNOSTICS_EXPORT __attribute__((visibility("default")))
#define CONVTAUX_MESSAGING_EXPORT __attribute__((visibility("default")))
#define CONVTAUX_NO_EXPORT __attribute__((visibility("hidden")))
#else
#define CONVTAUX_DIAGNOSTICS_EXPORT
#define CONVTAUX_MESSAGING_EXPORT
#define CONVTAUX_NO_EXPORT
#endif

#endif

/* The C++ headers need C++20; the C headers (report.h, version.h) mark
 * themselves while they include this one.  Outside the include guard, so
 * that every header that includes it is checked. */
#if defined(__cplusplus) && __cplusplus < 202002L && !defined(CONVTAUX_C_HEADER)
#error "The Convtaux C++ headers need C++20 (-std=c++20 with GCC 12); from C or an older C++, include <convtaux/report.h> and <convtaux/version.h> only."
#endif
