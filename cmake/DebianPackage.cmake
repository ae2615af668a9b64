# The Debian packages (cpack -G DEB, or cpack --preset release): everything
# cmake --install puts in place, under /usr, in four packages, one per
# install component:
#   convtaux                   the programs and desktop files
#   libconvtaux-diagnostics3   libconvtaux-diagnostics.so.3
#   libconvtaux-messaging3     libconvtaux-messaging.so.3
#   libconvtaux-dev            headers, .so links, CMake and pkg-config files
# Depends is computed from the shared libraries each package holds by
# dpkg-shlibdeps (package dpkg-dev, and file).

set(CONVTAUX_PACKAGE_MAINTAINER "Convtaux developers <dev@convtaux.example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME convtaux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Convtaux")
set(CPACK_PACKAGE_HOMEPAGE_URL ${CONVTAUX_WEB_ADDRESS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter between the euro and the former national currencies")
# The description ends with a line break: CPack strips the blanks of the
# last line, which would lose the indentation of the list's last line.
set(CPACK_PACKAGE_DESCRIPTION
"Convtaux converts amounts between the euro and the eleven national currencies
it replaced (French franc, German mark, peseta, lira...) at the fixed official
rates, in a small desktop window in French (convtaux).
.
The package holds five programs:
 - convtaux, the converter window;
 - convtaux-cli, which converts from the command line, in batches or in
   columns of CSV files;
 - convtaux-log, which lists the records of a diagnostics log file;
 - convtaux-report, which reports a status record to the message server;
 - MSG_SERV.EXE, the message server of the inter-process link, started on
   demand by the D-Bus session bus.
")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CONVTAUX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin (xcb, wayland) at run time: no library link shows it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The message server is started by the session bus, and the messaging
# library reaches it there: only their packages recommend a bus (the
# diagnostics library needs none).
set(CONVTAUX_SESSION_BUS "default-dbus-session-bus | dbus-session-bus")

# One package per component (cmake/ConvtauxLibraries.cmake names the
# library components; everything else installs as "convtaux").
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL convtaux ${CONVTAUX_DIAGNOSTICS_COMPONENT} ${CONVTAUX_MESSAGING_COMPONENT}
                         ${CONVTAUX_DEV_COMPONENT})
set(CPACK_DEBIAN_CONVTAUX_PACKAGE_NAME convtaux)
set(CPACK_DEBIAN_CONVTAUX_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CONVTAUX_PACKAGE_RECOMMENDS "${CONVTAUX_SESSION_BUS}")
set(CPACK_DEBIAN_CONVTAUX_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
# The libraries' packages: shlibs files (">=" the version) written by CPack,
# and ldconfig through a dpkg trigger.  CPack would write postinst and postrm
# scripts that call ldconfig unless the control files name scripts of their
# own: naming ones that do not exist leaves the packages without any.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CONVTAUX_LIBRARY_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/library/triggers
    ${PROJECT_BINARY_DIR}/packaging/no-script/postinst ${PROJECT_BINARY_DIR}/packaging/no-script/postrm)
set(CPACK_DEBIAN_LIBCONVTAUX-DIAGNOSTICS_PACKAGE_CONTROL_EXTRA ${CONVTAUX_LIBRARY_CONTROL_EXTRA})
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_PACKAGE_CONTROL_EXTRA ${CONVTAUX_LIBRARY_CONTROL_EXTRA})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CONVTAUX_DEB_VERSION ${CPACK_PACKAGE_VERSION})
# dpkg-shlibdeps finds libconvtaux-diagnostics.so.3 (needed by the messaging
# library) in the build tree; its package is named in Depends below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_LIBCONVTAUX-DIAGNOSTICS_PACKAGE_NAME libconvtaux-diagnostics${CONVTAUX_SOVERSION})
set(CPACK_DEBIAN_LIBCONVTAUX-DIAGNOSTICS_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBCONVTAUX-DIAGNOSTICS_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_LIBCONVTAUX-DIAGNOSTICS_DESCRIPTION
"diagnostics library of the Convtaux programs
The library keeps a 720-byte status record for each module and object of a
program, with its call path, and reports failures to a binary log file
(NAME.LOG in the current folder) or, through libconvtaux-messaging, to a
collecting message server.  It also lists the running tasks and reads the
log file back.
.
This package holds the shared library.")
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_PACKAGE_NAME libconvtaux-messaging${CONVTAUX_SOVERSION})
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_PACKAGE_DEPENDS
    "libconvtaux-diagnostics${CONVTAUX_SOVERSION} (= ${CONVTAUX_DEB_VERSION})")
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_PACKAGE_RECOMMENDS "${CONVTAUX_SESSION_BUS}")
# MSG_SERV.EXE, the collector the library reports to, is in convtaux.
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_PACKAGE_SUGGESTS "convtaux (>= ${CONVTAUX_DEB_VERSION})")
set(CPACK_DEBIAN_LIBCONVTAUX-MESSAGING_DESCRIPTION
"messaging library of the Convtaux programs
The library links a program to the collecting message server MSG_SERV.EXE
(package convtaux) through shared memory and the session bus, so that the
failures of many programs end in one log.  Its C entry point convtaux_report
reports one failure from C, or from any language that calls C.
.
This package holds the shared library.")
set(CPACK_DEBIAN_LIBCONVTAUX-DEV_PACKAGE_NAME libconvtaux-dev)
set(CPACK_DEBIAN_LIBCONVTAUX-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBCONVTAUX-DEV_PACKAGE_DEPENDS
    "libconvtaux-diagnostics${CONVTAUX_SOVERSION} (= ${CONVTAUX_DEB_VERSION}), libconvtaux-messaging${CONVTAUX_SOVERSION} (= ${CONVTAUX_DEB_VERSION})")
set(CPACK_DEBIAN_LIBCONVTAUX-DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_LIBCONVTAUX-DEV_DESCRIPTION
"development files of the Convtaux diagnostics and messaging libraries
Headers (include/convtaux), the CMake package Convtaux (find_package(Convtaux
2.0) gives Convtaux::diagnostics and Convtaux::messaging), the pkg-config
files convtaux-diagnostics and convtaux-messaging, and the C header
convtaux/report.h for reporting from C and other languages.")

# Each package's summary is the first line of its own description: CPack
# would put the project's summary in front of every one of them.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)

# What CPack cannot write itself, set in each package's control file once it
# is made (cmake/DebianControlFixes.cmake): Multi-Arch of the libraries,
# and an Installed-Size that counts a symbolic link as a link, not as the
# file it points to.
set(CPACK_CONVTAUX_MULTIARCH_SAME_PACKAGES libconvtaux-diagnostics${CONVTAUX_SOVERSION}
    libconvtaux-messaging${CONVTAUX_SOVERSION})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianControlFixes.cmake)

include(CPack)
