# The Debian package (cpack -G DEB, or cpack --preset release): everything
# cmake --install puts in place, under /usr.  Depends is computed from the
# programs' shared libraries by dpkg-shlibdeps (package dpkg-dev, and file).

set(CONVTAUX_PACKAGE_MAINTAINER "Convtaux developers <dev@convtaux.example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME convtaux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Convtaux")
set(CPACK_PACKAGE_HOMEPAGE_URL ${CONVTAUX_WEB_ADDRESS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter between the euro and the former national currencies")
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
   demand by the D-Bus session bus.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CONVTAUX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin (xcb, wayland) at run time: no library link shows it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The message server is started by the session bus: without one its D-Bus
# service file does nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
